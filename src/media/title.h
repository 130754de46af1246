#pragma once
// The title logo shown at start-up; it stays until the next screen clears it.

namespace tarn {

struct Pc;

void ShowTitleLogo(Pc& pc);

}  // namespace tarn
