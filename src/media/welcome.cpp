/*
 * Runs the welcome as a table of steps that mix messages, music strings and checks for a key.
 * PlayWelcome walks the table once and hands music to PlayMusic and messages to ShowMusicPrompt.
 * Each step after the first opens with a check, so a key ends the welcome before that step shows
 * or plays anything. The music strings share the caller's Sound and build on each other: the first
 * sets note length and tempo, and later ones leave them out until the tempo changes near the end.
 */
#include "media/welcome.h"

#include <initializer_list>
#include <string_view>

#include "pc/input.h"
#include "render/prompt.h"
#include "sound/music.h"

namespace tarn {
namespace {

// A new value needs its own case in PlayWelcome: the switch there has no default, so an action
// without one would do nothing.
enum class Act { Check, Play, Say };

struct Action {
  Act act;
  // Empty for Check, which does not read it. The view owns nothing; the table points it at string
  // literals, which last as long as the program.
  std::string_view text;  // the music string or the message
};

using A = Action;
constexpr Act C = Act::Check, P = Act::Play, S = Act::Say;

// The steps in order; within a step the actions run as listed.
const std::initializer_list<std::initializer_list<Action>> kSteps = {
    {A{S, "@Welcome to the {TARNVIK DOOR SYSTEM!"}},
    {A{C, ""}, A{P, "MBL16T132MS"}},
    {A{C, ""}, A{P, "O2CEGO3CEO2GO3CEO2CEGO3CEO2GO3CE"}},
    {A{C, ""}, A{P, "O2CDAO3DFO2AO3DFO2CDAO3DFO2AO3DF"}},
    {A{C, ""}, A{P, "O1BO2DGO3DFO2GO3DFO1BO2DGO3DFO2GO3DF"}},
    {A{C, ""}, A{P, "O2CEGO3CEO2GO3CEO2CEGO3CEO2GO3CE"}},
    {A{C, ""}, A{P, "O2CEAO3EAO2AO3EAO2CEAO3EAO2AO3EA"}},
    {A{S, "`The }EASY `way to manage {TARNVIK DOORS`..."}, A{P, "O2CDF#AO3DO2F#AO3DO2CDF#AO3DO2F#AO3D"}},
    {A{C, ""}, A{P, "O1BO2DGO3DGO2GO3DGO1BO2DGO3DGO2GO3DG"}},
    {A{C, ""}, A{P, "O1BO2CEGO3CO2EGO3CO1BO2CEGO3CO2EGO3C"}},
    {A{C, ""}, A{S, "`Works with {GAP, Wildcat, PCBoard, Spitfire, WWIV, RBBS,` and more..."},
     A{P, "O1AO2CEGO3CO2EGO3CO1AO2CEGO3CO2EGO3C"}},
    {A{C, ""}, A{P, "O1DAO2DF#O3CO2DF#O3CO1DAO2DF#O3CO2DF#O3C"}},
    {A{C, ""}, A{P, "O1GBO2DGBDGBO1GBO2DGBDGB"}, A{S, "`The }TARNVIK DOOR SYSTEM` supports your {CDROM` Drive..."}},
    {A{C, ""}, A{P, "O1GA#O2EGO3C#O2EGO3C#O1GA#O2EGO3C#O2EGO3C#"}},
    {A{C, ""}, A{P, "O1FAO2DAO3DO2DAO3DO1FAO2DAO3DO2DAO3D"}},
    {A{C, ""}, A{P, "O1FG#O2DFBDFBO1FG#O2DFBDFB"}},
    {A{C, ""}, A{S, "`and the filebases used by the }DISCWICK {CDROM `manager..."},
     A{P, "O1EGO2CGO3CO2CGO3CO1EGO2CGO3CO2CGO3C"}},
    {A{C, ""}, A{P, "O1EFAO2CFO1AO2CFO1EFAO2CFO1AO2CF"}},
    {A{C, ""}, A{P, "O1DFAO2CFO1AO2CFO1DFAO2CFO1AO2CF"}, A{S, "`All }Tarnvik Doors` use a @SINGLE` configuration file..."}},
    {A{C, ""}, A{P, "O0GO1DGBO2FO1GBO2FO0GO1DGBO2FO1GBO2F"}},
    {A{C, ""}, A{P, "O1CEGO2CEO1GO2CEO1CEGO2CEO1GO2CE"}},
    {A{C, ""}, A{P, "O1CGA#O2CEO1A#O2CEO1CGA#O2CEO1A#O2CE"}},
    {A{C, ""}, A{P, "O0FO1FAO2CEO1AO2CEO0FO1FAO2CEO1AO2CE"}, A{S, "`Once you configure {TARNVIK`, you never have to do it again!"}},
    {A{C, ""}, A{P, "O0F#O1CAO2CD#O1AO2CD#O0F#O1CAO2CD#O1AO2CD#"}},
    {A{C, ""}, A{P, "O0GO1D#BO2CD#O1BO2CD#O0GO1D#BO2CD#O1BO2CD#"}},
    {A{C, ""}, A{P, "O0G#O1FBO2CDO1BO2CDO0G#O1FBO2CDO1BO2CD"}},
    {A{C, ""}, A{S, "`The }TARNVIK DOOR SYSTEM `adds new doors automatically for you..."},
     A{P, "O0GO1FGBO2DO1GBO2DO0GO1FGBO2DO1GBO2D"}},
    {A{C, ""}, A{P, "O0GO1EGO2CEO1GO2CEO0GO1EGO2CEO1GO2CE"}},
    {A{C, ""}, A{P, "O0GO1DGO2CFO1GO2CFO0GO1DGO2CFO1GO2CF"}, A{S, "`It's {easy `to modify your {Tarnvik Door` settings..."}},
    {A{C, ""}, A{P, "O0GO1DGBO2FO1GBO2FO0GO1DGBO2FO1GBO2F"}},
    {A{C, ""}, A{P, "O0GO1D#AO2CF#O1AO2CF#O0GO1D#AO2CF#O1AO2CF#"}},
    {A{C, ""}, A{P, "O0GO1EGO2CGO1GO2CGO0GO1EGO2CGO1GO2CG"},
     A{S, "`Configure {COM PORTS, EXTERNAL PROTOCOLS, BBS SETUPS,` and more..."}},
    {A{C, ""}, A{P, "O0GO1DGO2CFO1GO2CFO0GO1DGO2CFO1GO2CF"}},
    {A{C, ""}, A{P, "O0GO1DGBO2FO1GBO2FO0GO1DGBO2FO1GBO2F"}},
    {A{C, ""}, A{P, "O0CO1CGA#O2EO1GA#O2EO0CO1CGA#O2EO1GA#O2E"}, A{S, "`The }TARNVIK DOOR SYSTEM `is the *{smart` way to go!"}},
    {A{C, ""}, A{P, "T105O0CO1CFAO2CFCO1AO2CO1AFAFDFD"}},
    {A{C, ""}, A{P, "T090O0CBO2GBO3DFDO2BO3DO2BGBDFEDC1"}},
};

}  // namespace

void PlayWelcome(Pc& pc, Sound& sound) {
  for (const auto& step : kSteps) {
    for (const Action& a : step) {
      switch (a.act) {
        case Act::Check: {
          // The keyboard alone: a mouse click does not end the welcome.
          InputEvent ev;
          PollInput(pc, ev, false);
          // Both fields are tested because some keys have no character: Ctrl+@ is ascii 0 with
          // scan 3. Only 0 in both counts as no key.
          if (ev.ascii != 0 || ev.scan != 0) return;
          break;
        }
        // Each melody string names its octave before its first note, so it does not depend on
        // where the last one ended. A message listed after the music in its step appears once
        // PlayMusic has returned.
        case Act::Play: PlayMusic(sound, a.text); break;
        case Act::Say: ShowMusicPrompt(pc, a.text); break;
      }
    }
  }
}

}  // namespace tarn
