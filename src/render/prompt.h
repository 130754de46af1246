#pragma once
// The prompt line of the settings screens, the welcome's prompt row and the
// pressed look of a Done button.
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

struct Run;

// Visible width of a prompt: every character of "}{!@#%^*\`~" is left out.
int PromptWidth(std::string_view prompt);
void ShowPrompt(Run& run, std::string_view prompt);

// A prompt joined from the program's own ColorText and values from a file or
// from typing; a literal part is shown as glyphs, never read as markup, and
// is cut where it would run out of the prompt line.
struct PromptPart {
  std::string text;
  bool literal = false;
};
void ShowPrompt(Run& run, const std::vector<PromptPart>& parts);
void ShowMusicPrompt(Run& run, std::string_view prompt);
void PressDoneButton(Run& run, int row, int col);

}  // namespace tarn
