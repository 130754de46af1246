#include "config/setup_config.h"

#include "base/leading_number.h"

namespace tarn {

// A value of the file stops at a decimal point: "2.6" nodes are 2.
long TextToNumber(const std::string& text) { return LeadingNumber(text, {.fraction = false}); }

}  // namespace tarn
