/*
 * Keeps the markers in one process-wide list handed out by reference, so readers see later
 * additions and clears.
 */
#include "database/ic/verify_markers.h"

namespace {
std::vector<verify_marker> markers;
}  // namespace

const std::vector<verify_marker>& verify_markers() { return markers; }
void clear_verify_markers() { markers.clear(); }
void add_verify_marker(const box_typ& at, const std::string& why) { markers.push_back({at, why}); }
