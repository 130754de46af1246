#pragma once
// The prompt line of the settings screens, the welcome's prompt row and the
// pressed look of a Done button.
#include <string_view>

namespace tarn {

struct Run;

// Visible width of a prompt: every character of "}{!@#%^*\`~" is left out.
int PromptWidth(std::string_view prompt);
void ShowPrompt(Run& run, std::string_view prompt);
void ShowMusicPrompt(Run& run, std::string_view prompt);
void PressDoneButton(Run& run, int row, int col);

}  // namespace tarn
