/*
 * Turns a colour slot, a colour number, a layer range or a fraction into a slot or a 0xRRGGBB
 * value. slot_rgb asks the design's colour map first and falls back on the table in
 * default_slot_rgb, so a slot has a colour even when the design names none. layer_range_slot picks
 * the slot to ask for, and ramp_color mixes the colours of two slots. No result is kept between
 * calls, so a changed colour table or setting shows at the next call.
 */
#include "gui/draw/view_colours.h"

#include <algorithm>

#include "database/display/colour_table.h"
#include "database/layers.h"
#include "rules/program_settings.h"

namespace {

// A dark background with layer colours that stay apart from each other and
// from the vias and pins drawn over them.
uint32_t default_slot_rgb(int slot) {
  static const uint32_t signal[15] = {0xE04848, 0x4878F0, 0x40B840, 0xD8B830, 0xC048C0, 0x38B8C0, 0xE08838,
                                      0x9070F0, 0x88C060, 0xE07898, 0x6098C8, 0xB89060, 0x70D0A0, 0xA0A0F0,
                                      0xD0D070};
  using namespace colour_category;
  if (slot >= kSignal1 && slot < kSignal1 + 15) return signal[slot - kSignal1];
  if (slot >= kPower1 && slot < kPower1 + 15) {
    // A power layer: its signal colour at half strength.
    const uint32_t c = signal[slot - kPower1];
    // The shift halves all three channels at once, and the mask drops a bit that crosses into the
    // channel below: 0xE04848 becomes 0x702424.
    return ((c >> 1) & 0x7F7F7F);
  }
  switch (slot) {
    case kBackground: return 0x000000;
    case kVias: return 0xF0F0F0;
    case kPin: return 0x20B0A0;
    case kSelect: return 0xFFFFFF;
    case kHighlight: return 0xFF40FF;
    case kGuide: return 0xC8C800;
    case kProtect: return 0x808080;
    case kErrorClearance: return 0xFF2020;
    case kAntipad: return 0x303030;
    case kIrouteTarget: return 0xFFA000;
    // The flat shadow levels: three greys, the first the darkest.
    case kIrouteTarget + 1: return 0x383838;
    case kIrouteTarget + 2: return 0x585858;
    case kIrouteTarget + 3: return 0x787878;
    case kFixComponent: return 0x70A0A0;
    case kErrorLength: return 0xFF8000;
    case kErrorCrosstalk: return 0xFF00A0;
    case kErrorBalance: return 0xA000FF;
    case kTestpoint: return 0x00FF80;
    case kViaKeepouts: return 0x806040;
    case kKeepouts: return 0x604080;
    case kRoutabilityMin: return 0x2040FF;
    case kRoutabilityMax: return 0xFF2020;
    default: return 0xB0B0B0;
  }
}

}  // namespace

uint32_t colour_number_rgb(int number) {
  if (number < 0 || number >= kColourCount) return default_slot_rgb(colour_category::kPin);
  const named_colour& c = named_colour_at(number);
  if (!c.defined) return default_slot_rgb(colour_category::kPin);
  return (static_cast<uint32_t>(c.red) << 16) | (static_cast<uint32_t>(c.green) << 8) | static_cast<uint32_t>(c.blue);
}

uint32_t slot_rgb(int slot) {
  const int number = category_colour(slot);
  // The test for a defined colour is made here too, because colour_number_rgb would answer an
  // undefined number with the pin default and not with this slot's own.
  if (number >= 0 && number < kColourCount && named_colour_at(number).defined) return colour_number_rgb(number);
  return default_slot_rgb(slot);
}

int layer_range_slot(int zlo, int zhi) {
  if (zlo != zhi) return colour_category::kPin;
  const layer_typ* layer = layer_record(zlo);
  // A layer without a record falls through to the signal slot.
  if (layer && layer->power_index > 0) return power_layer_category(zlo);
  return signal_layer_category(zlo);
}

uint32_t ramp_color(double fraction) {
  const int n = std::clamp(settings.routability_colors, 2, 20);
  const double f = std::clamp(fraction, 0.0, 1.0);
  // A fraction of 1 would give n, one past the last entry, hence the min. As n is at least 2, the
  // division by n - 1 below is never by zero.
  const int i = std::min(static_cast<int>(f * n), n - 1);
  // The entries run evenly from the least to the most routability colour.
  const uint32_t lo = slot_rgb(colour_category::kRoutabilityMin), hi = slot_rgb(colour_category::kRoutabilityMax);
  uint32_t rgb = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int a = static_cast<int>((lo >> shift) & 0xFFu), b = static_cast<int>((hi >> shift) & 0xFFu);
    // Each channel is mixed separately in integers. With 5 entries a fraction of 0.5 gives i = 2,
    // and the defaults 0x2040FF and 0xFF2020 mix to 0x8F3090.
    rgb |= static_cast<uint32_t>(a + (b - a) * i / (n - 1)) << shift;
  }
  return rgb;
}
