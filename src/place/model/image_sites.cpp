/*
 * Reads the arguments of the "site" command into images and keeps the placement steps and site
 * lists those images carry. plc_read_site first gathers the images, then looks at the next token:
 * a plain length leads to the step form, an open parenthesis to the x and y site descriptions.
 * Both forms rely on one token being put back after a look ahead. Steps pass the grid checks
 * before they are stored; descriptions are collected in full and then merged into the images'
 * lists. plc_check_image_site_exchange later compares those lists with the mirroring of the placed
 * components.
 */
#include "place/model/image_sites.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "database/component.h"
#include "database/design.h"
#include "database/keywords.h"
#include "database/library.h"
#include "place/engine/place_engine_state.h"
#include "place/model/place_grid_checks.h"
#include "place/model/place_model.h"
#include "place/model/placement_grid.h"
#include "runtime/layout_mode.h"
#include "runtime/links.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"
#include "runtime/units.h"

namespace {

// The search starts at the parent, so an image does not derive from itself, and a null image
// derives from nothing.
bool derives_from(const image_typ* image, const image_typ* base) {
  for (const image_typ* i = image ? image->derived_from : nullptr; i; i = i->derived_from)
    if (i == base) return true;
  return false;
}

// Both ends belong to a range, so 0 to 100 and 100 to 200 overlap although they share a single
// point.
bool ranges_overlap(const image_site& a, const image_site& b) { return a.low <= b.high && b.low <= a.high; }

// The token is put back, so the next read still gets the parenthesis. The end of the input counts
// as not open.
bool next_is_open() {
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0) return false;
  unread_token();
  return is_open(token);
}

bool at_end_of_line() {
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0) return true;
  unread_token();
  return false;
}

// The value is written after a successful read, so a failed read leaves the caller's default in
// place.
int read_length(int32_t* value, const char* what) {
  int v = 0;
  if (read_dimension_or_report(&v, what) != 0) return 1;
  *value = v;
  return 0;
}

// The grid-size check of a step for these images, and whether the step
// leaves at most two steps across the placement area; true when either
// objects.
bool step_refused(int32_t step, const std::vector<image_typ*>& images) {
  count_sizable_components();
  link_typ* list = nullptr;
  for (auto it = images.rbegin(); it != images.rend(); ++it) push_link(&list, *it);
  // The answer is kept in a variable because the list has to be freed before the return, and the
  // check reads that list.
  const bool large = check_image_site_large(step, list) != 0;
  free_links(list);
  return large || check_plc_grid_cells(step) != 0;
}

// "selected" or (image name ...); (component ...) ends the command there.
// 0 read, 1 failed, 2 done without more.
int read_site_images(std::vector<image_typ*>* images) {
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0) return report_unexpected_eof("site");
  if (word_is(token, "selected")) {
    // With nothing selected the result is still 0 and the list stays empty; read_step_form reports
    // that case after it has read the steps.
    for (image_typ* i = image_typ::firstImage(); i; i = i->next)
      if (i->selected) images->push_back(i);
    return 0;
  }
  if (!is_open(token) || read_token(&code, token) != 0) return report_expected_parens(token, "site");
  // The 2 tells plc_read_site that the line is already used up, and it returns success without
  // touching an image.
  if (word_prefix(token, "component", 4)) {
    skip_rest_of_line();
    return 2;
  }
  if (!word_prefix(token, "image", 5)) {
    emit_message("unknownOption", "site", token);
    return 1;
  }
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("site");
    if (is_close(token)) return 0;
    image_typ* image = find_image(token);
    // One unknown name fails the whole command. No image has been changed by then, since this
    // function just collects them.
    if (!image) {
      emit_message("unknownObjectType", "Image", token);
      return 1;
    }
    images->push_back(image);
  }
}

int read_step_form(const std::vector<image_typ*>& images) {
  int32_t x = 0;
  if (read_length(&x, "site") != 0) return 1;
  // A zero in either place means reset: "0" alone and "100 0" both clear the x and the y step.
  if (x == 0) {
    plc_reset_image_sites(images);
    skip_rest_of_line();
    return 0;
  }
  // A refused x ends the command here with y unread, yet the result is 0, as for a command carried
  // out.
  if (step_refused(x, images)) {
    skip_rest_of_line();
    return 0;
  }
  plc_check_site_step(x, images);
  int32_t y = x;
  // Without a second length y equals x, so "100" gives 100 by 100. An open parenthesis starts the
  // side clause and is not read as a length; the end of the line is tested first because
  // read_length would report it as an error.
  if (!at_end_of_line() && !next_is_open() && read_length(&y, "site") != 0) return 1;
  if (y == 0) {
    plc_reset_image_sites(images);
    skip_rest_of_line();
    return 0;
  }
  bool y_refused = false;
  // An equal y has passed the same checks as x, and testing it again would repeat their messages.
  if (y != x) {
    y_refused = step_refused(y, images);
    if (!y_refused) plc_check_site_step(y, images);
  }
  // (side word): read and not used.
  skip_rest_of_line();
  if (images.empty()) {
    emit_message("noImageSpecified");
    return 0;
  }
  // A refused y also holds back the accepted x, so the images keep both of their former steps.
  if (!y_refused) plc_set_image_step(images, x, y);
  return 0;
}

// Up to four entries until ")"; the rest are passed over.
template <typename Store>
int read_pattern(const char* context, Store store) {
  char token[kTokenBuffer];
  int code;
  int count = 0;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof(context);
    if (is_close(token)) return 0;
    // The count is tested first, so the action sees indexes 0 to 3 and can use them directly on
    // the site's pattern entries.
    if (count < 4 && store(count, token) != 0) return 1;
    ++count;
  }
}

// Reads what follows the coordinate word and leaves the description's own ")" for the caller to
// check.
int read_site_description(bool y_kind, image_site* site, bool* cleared) {
  char token[kTokenBuffer];
  int code;
  int32_t low = 0, high = 0;
  if (read_length(&low, "site") != 0 || read_length(&high, "site") != 0) return 1;
  const design_box area = plc_placement_area();
  const int32_t lo = y_kind ? area.ylo : area.xlo, hi = y_kind ? area.yhi : area.xhi;
  // Zero escapes the clamp because two zeros ask for clearing. In an area from 100 to 900, "0 0"
  // would otherwise become 100 and 100 and look like a site range. The swap comes after the clamp:
  // "1000 50" becomes 900 and 100, then 100 to 900.
  if (low != 0) low = std::clamp(low, lo, hi);
  if (high != 0) high = std::clamp(high, lo, hi);
  if (high < low) std::swap(low, high);
  if (low == 0 && high == 0) {
    *cleared = true;
    // Skips to the ")" that closes this description. After "0 0" the text "(step_pattern 5) )"
    // takes the depth to 1 and back to 0, so the second ")" ends the loop and is put back for the
    // caller.
    int depth = 0;
    while (read_token(&code, token) == 0) {
      if (is_open(token)) ++depth;
      else if (is_close(token) && depth-- == 0) break;
    }
    unread_token();
    return 0;
  }
  *site = image_site{};
  site->low = low, site->high = high;
  if (!next_is_open()) {
    int32_t step = 0;
    if (read_length(&step, "site") != 0) return 1;
    // A step of zero or less becomes the width of the range: from 100 to 500 it is 400.
    site->steps[0] = step > 0 ? step : high - low;
  }
  while (next_is_open()) {
    read_token(&code, token);
    if (read_token(&code, token) != 0) return report_unexpected_eof("site");
    if (word_prefix(token, "step_pattern", 12)) {
      // A zero step right after a zero is dropped; past four the values
      // are passed over.
      int stored = 0;
      bool last_zero = false;
      for (;;) {
        if (read_token(&code, token) != 0) return report_unexpected_eof("step_pattern");
        if (is_close(token)) break;
        // The token was read just to look for ")"; it goes back so that read_length can take it as
        // a length.
        unread_token();
        int32_t v = 0;
        if (read_length(&v, "step_pattern") != 0) return 1;
        // The value is read before it is passed over, so the loop still advances to the ")".
        if (stored >= 4) continue;
        if (v < 0) v = high - low;
        // "200 0 0 300" is stored as 200, 0, 300. A dropped zero takes no place, and a zero at the
        // very start is kept.
        if (v == 0 && last_zero) continue;
        last_zero = v == 0;
        site->steps[stored++] = v;
      }
    } else if (word_prefix(token, "mirror_pattern", 6) || word_is(token, "prefer_mirror")) {
      // The x sites accept "y" as 1 and the y sites accept "x" as 2, the values
      // plc_check_image_site_exchange looks for. Another word leaves its entry at the default but
      // still uses up the position.
      const int r = read_pattern("mirror_pattern", [&](int i, const char* word) {
        if (word_is(word, "off")) site->mirrors[i] = 0;
        else if (!y_kind && word_is(word, "y")) site->mirrors[i] = 1;
        else if (y_kind && word_is(word, "x")) site->mirrors[i] = 2;
        return 0;
      });
      if (r != 0) return 1;
    } else if (word_prefix(token, "orient_pattern", 6) || word_is(token, "prefer_orient")) {
      const int r = read_pattern("orient_pattern", [&](int i, const char* word) {
        // The word is compared as text, so "90" matches while "90.0" leaves the entry as it was.
        for (int a : {0, 90, 180, 270})
          if (std::to_string(a) == word) site->orients[i] = static_cast<int16_t>(a);
        return 0;
      });
      if (r != 0) return 1;
    } else {
      emit_message("unknownOption", "site", token);
      return 1;
    }
  }
  return 0;
}

// Nothing reaches the images until the input has ended without an error, so a malformed
// description changes none of them.
int read_pattern_form(const std::vector<image_typ*>& images) {
  std::vector<image_site> new_x, new_y;
  bool cleared_x = false, cleared_y = false;
  char token[kTokenBuffer];
  int code;
  while (read_token(&code, token) == 0) {
    if (!is_open(token) || read_token(&code, token) != 0) return report_expected_parens(token, "site");
    bool y_kind;
    if (word_prefix(token, "x_coordinate", 7)) y_kind = false;
    else if (word_prefix(token, "y_coordinate", 7)) y_kind = true;
    else {
      emit_message("unknownOption", "site", token);
      return 1;
    }
    image_site site;
    bool cleared = false;
    if (read_site_description(y_kind, &site, &cleared) != 0) return 1;
    if (read_token(&code, token) != 0 || !is_close(token)) return report_expected_parens(token, "site");
    if (cleared) (y_kind ? cleared_y : cleared_x) = true;
    else (y_kind ? new_y : new_x).push_back(site);
  }
  for (image_typ* i : images) {
    if (cleared_y) i->y_sites.clear();
    if (cleared_x) i->x_sites.clear();
  }
  // Clearing wins over new sites of the same axis, wherever the "0 0" description stood in the
  // command; the other axis is still merged.
  if (cleared_y) new_y.clear();
  if (cleared_x) new_x.clear();
  plc_merge_image_sites(std::move(new_y), images, true);
  plc_merge_image_sites(std::move(new_x), images, false);
  return 0;
}

// The text is left-justified in at least seven places: 2.5 gives "2.5000" and one blank.
std::string user_text(int32_t v) {
  char text[32];
  std::snprintf(text, sizeof text, "%-7.4f", to_user_units(v));
  return text;
}

}  // namespace

int plc_read_site() {
  std::vector<image_typ*> images;
  const int r = read_site_images(&images);
  if (r == 2) return 0;
  if (r != 0) {
    skip_rest_of_line();
    return 1;
  }
  if (at_end_of_line()) return report_unexpected_eof("site");
  if (!next_is_open()) return read_step_form(images);
  return read_pattern_form(images);
}

void plc_set_image_site_step(image_typ* image, int32_t x, int32_t y) {
  const plc_place_grid_setting& g = plc_place_grid();
  const int32_t grid = plc_image_through_pin(image) ? g.pin[0].pitch : g.smd[0].pitch;
  const int32_t old_x = image->site_step_x, old_y = image->site_step_y;
  // The two steps are judged separately. With a pitch of 50, x 100 and y 75 the image takes the x
  // and keeps its old y. A pitch of zero or less accepts any step and keeps the remainder from
  // dividing by zero.
  if (grid <= 0 || x % grid == 0) image->site_step_x = x;
  if (grid <= 0 || y % grid == 0) image->site_step_y = y;
  // Stand-in until the engine keeps place groups: only its set-up goes.
  if (image->site_step_x != old_x || image->site_step_y != old_y) plc_engine.setup_state = 0;
  for (image_typ* i = image_typ::firstImage(); i; i = i->next)
    if (derives_from(i, image)) i->site_step_x = x, i->site_step_y = y;
}

void plc_set_image_step(const std::vector<image_typ*>& images, int32_t x, int32_t y) {
  for (image_typ* i : images) {
    i->x_sites.clear();
    i->y_sites.clear();
    plc_set_image_site_step(i, x, y);
  }
}

void plc_reset_image_sites(const std::vector<image_typ*>& images) {
  for (image_typ* image : images) {
    image->site_step_x = image->site_step_y = 0;
    for (image_typ* i = image_typ::firstImage(); i; i = i->next)
      if (derives_from(i, image)) i->site_step_x = i->site_step_y = 0;
    image->x_sites.clear();
    image->y_sites.clear();
  }
}

// The argument is a bit mask, so 0 drops the steps and keeps both site lists. Derived images are
// not touched.
void plc_clear_image_sites(image_typ* image, int which) {
  image->site_step_x = image->site_step_y = 0;
  if (which & 1) image->x_sites.clear();
  if (which & 2) image->y_sites.clear();
}

void plc_merge_image_sites(std::vector<image_site> sites, const std::vector<image_typ*>& images, bool y_kind) {
  if (!is_ic_mode() || images.empty() || sites.empty()) return;
  std::vector<image_site> kept;
  // The earlier of two overlapping new sites wins: 0 to 100, 50 to 150 and 200 to 300 leave the
  // first and the third.
  for (const image_site& s : sites)
    if (std::none_of(kept.begin(), kept.end(), [&](const image_site& k) { return ranges_overlap(k, s); }))
      kept.push_back(s);
  for (image_typ* i : images) {
    std::vector<image_site>& list = y_kind ? i->y_sites : i->x_sites;
    std::vector<image_site> merged = kept;
    // Old sites are compared with the new ones, not with one another. After a new 200 to 300, an
    // old 300 to 400 goes because it touches, and an old 500 to 600 stays.
    for (const image_site& old : list)
      if (std::none_of(kept.begin(), kept.end(), [&](const image_site& k) { return ranges_overlap(k, old); }))
        merged.push_back(old);
    list = std::move(merged);
  }
}

void plc_check_site_step(int32_t step, const std::vector<image_typ*>& images) {
  const plc_place_grid_setting& g = plc_place_grid();
  for (const image_typ* i : images) {
    // A through-pin image is measured against the SMD pitch, and named so in the message, when the
    // pin pitch is not positive.
    const bool through = plc_image_through_pin(i) && g.pin[0].pitch > 0;
    const int32_t grid = through ? g.pin[0].pitch : g.smd[0].pitch;
    if (grid <= 0 || step % grid == 0) continue;
    const image_typ* base = base_image(i);
    emit_message("wrongImageSite", user_text(step).c_str(), base->name ? base->name : "", user_text(grid).c_str(),
                 through ? "Through-pin" : "SMD");
  }
}

bool plc_check_image_site_exchange() {
  if (!is_ic_mode()) return true;
  auto allows = [](const std::vector<image_site>& sites, int8_t mirror) {
    for (const image_site& s : sites)
      for (int8_t m : s.mirrors)
        if (m == mirror) return true;
    return false;
  };
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if ((c->lock & place_lock::kFixed) || !c->pimage) continue;
    // Mirror 3 combines 1 and 2, so such a component needs a 1 among its image's x sites and a 2
    // among its y sites. An empty list allows neither.
    const bool about_y = c->mirror == 1 || c->mirror == 3, about_x = c->mirror == 2 || c->mirror == 3;
    if ((about_y && !allows(c->pimage->x_sites, 1)) || (about_x && !allows(c->pimage->y_sites, 2))) {
      emit_message("ImageSiteNotXchg", c->pimage->name ? c->pimage->name : "");
      return false;
    }
  }
  return true;
}
