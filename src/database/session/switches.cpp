/*
 * Turns the command line into the program's start-up state: the global startup record, some mode
 * variables set directly, and the start-up list of do files and commands.
 * insert_environment_switches builds an argument list with the environment's words merged in, in
 * the form that parse_command_switches reads. The parse resets the state, then walks the words
 * once from left to right, with switches taking their own arguments off the line as they go. A bad
 * or missing argument costs that switch and not the run, but the host library check at the end can
 * throw. IC mode must be settled beforehand, since the reset and some switches ask for it.
 */
#include "database/session/switches.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "database/rotate.h"
#include "database/units.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/preprocessor.h"
#include "runtime/startup_list.h"
#include "runtime/strings.h"
#include "runtime/shell_state.h"
#include "runtime/product.h"
#include "database/design.h"
#include "database/ic/host_db.h"
#include "runtime/termination.h"
#include "runtime/variables.h"

startup_settings startup;
// The -s branch of the parse fills startup.status_file and not this variable.
std::string status_file_name;
bool route_file_written = false;

namespace {

// The text of a message, for the GUI variable "startup_message".
std::string startup_message;

// Either argument may be null to skip its half: -s and -place_sts pass no key, so they set the GUI
// text without emitting a message. The text from message_text is an array owned here; it can be
// freed at once because set_startup_message keeps a copy.
void missing_argument(const char* param_name, const char* key) {
  if (param_name) {
    char* t = message_text("outputParamNeeded", param_name);
    set_startup_message(t);
    delete[] t;
  }
  if (key) emit_message(key);
}

// A prefix of 0 asks for the exact word. Otherwise only the first prefix characters count and the
// rest is ignored: "-marker" with 4 and ci set accepts "-mar", "-MARK" and "-marble" alike. A new
// switch that begins with such a prefix must be tested ahead of the prefix branch.
bool matches(const std::string& arg, const char* sw, size_t prefix = 0, bool ci = false) {
  if (prefix == 0) return arg == sw;
  if (arg.size() < prefix) return false;
  return ci ? strncasecmp(arg.c_str(), sw, prefix) == 0 : std::strncmp(arg.c_str(), sw, prefix) == 0;
}

void set_design(const std::string& path) {
  std::string p = path;
  size_t slash = p.find_last_of('/');
  if (slash == std::string::npos) {
    startup.design_dir = ".";
    startup.design_name = p;
  } else {
    // A slash at index 0 needs its own case, because substr(0, 0) would give an empty folder.
    // "/a.dsn" gives "/" and "a.dsn"; "lib/a.dsn" gives "lib" and "a.dsn".
    startup.design_dir = slash == 0 ? "/" : p.substr(0, slash);
    startup.design_name = p.substr(slash + 1);
  }
  startup.has_design = true;
}

}  // namespace

std::string design_path() { return path_join(startup.design_dir.c_str(), startup.design_name.c_str()); }

std::string pe_setup_path() {
  // A null result from the expansion falls back to the name as it was given.
  const char* path = expand_file_name_in(startup.design_dir.c_str(), startup.pe_setup_file.c_str());
  return path ? path : startup.pe_setup_file;
}

void reset_startup_settings() {
  startup = startup_settings();
  startup.gather_wires = !is_ic_mode();
  // Mode 1 is the default; -oldpoly changes it to 0 and -trapezoid to 2. It lives outside the
  // startup record, so assigning a fresh record does not restore it.
  polygon_decomposition_mode = 1;
  free_startup_list();
}

// With args {"zor", "a.dsn"}, count 1 and ZOR_OPTIONS "-quit -s st", the result is "zor", "-quit",
// "-s", "st", "a.dsn". Since the parse reads from left to right, later words on the real command
// line can override the environment for switches that keep one value.
std::vector<std::string> insert_environment_switches(const std::vector<std::string>& args, int count) {
  std::vector<std::string> out;
  const char* env = std::getenv("ZOR_OPTIONS");
  std::vector<std::string> words;
  if (env) {
    std::string w;
    for (const char* p = env;; ++p) {
      // The terminating null counts as a separator, so the last word is stored before the loop
      // ends. The test for an empty word keeps runs of blanks from producing empty arguments.
      if (*p == ' ' || *p == '\t' || *p == '\0') {
        if (!w.empty()) words.push_back(w);
        w.clear();
        if (!*p) break;
      } else {
        w += *p;
      }
    }
  }
  // A count beyond the end of args is cut off here, and the last loop then has nothing to copy.
  for (int i = 0; i < count && i < static_cast<int>(args.size()); ++i) out.push_back(args[static_cast<size_t>(i)]);
  for (const std::string& w : words) out.push_back(w);
  for (size_t i = static_cast<size_t>(count); i < args.size(); ++i) out.push_back(args[i]);
  return out;
}

// Reading starts at index 0, so args must not include the program name: it would be taken as the
// design path. The return value is always 0; a failed host library check leaves by exception
// instead.
int parse_command_switches(const std::vector<std::string>& args) {
  reset_startup_settings();
  size_t n = args.size();
  // Steps i onto the argument, so the main loop does not read it again as a switch. Whatever
  // follows is taken, even a word with a dash: "-o -quit" names the output file "-quit". At the
  // end of the line i and out stay unchanged.
  auto next = [&](size_t& i, std::string& out) {
    if (i + 1 >= n) return false;
    out = args[++i];
    return true;
  };
  for (size_t i = 0; i < n; ++i) {
    const std::string& a = args[i];
    std::string v;
    if (a == "-do" || a == "-vdo") {
      if (!next(i, v)) {
        missing_argument("Do File", "batchFileMiss");
        continue;
      }
      // Repeated switches each add an item to the start-up list, while do_file and the echo flag
      // keep only the last: "-do a -vdo b" adds both files but leaves do_file "b" with echo on.
      add_startup_item(v.c_str(), STARTUP_DO_FILE);
      startup.do_file = v;
      startup.has_do = true;
      startup.echo_startup_do = a == "-vdo";
    } else if (a == "-did") {
      if (!next(i, v)) {
        missing_argument("Did File", "missDidFile");
        continue;
      }
      startup.journal_file = v;
      startup.has_journal = true;
    } else if (a == "-rted") {
      if (!next(i, v)) {
        emit_message("rtedFileMiss");
        continue;
      }
      startup.route_file_wanted = v;
    } else if (a == "-design") {
      // Replaces the name but leaves the folder and has_design alone. If no path has come yet, a
      // later one still sets both parts.
      if (next(i, v)) startup.design_name = v;
    } else if (a == "-help" || a == "-usage") {
      startup.help_printed = true;
    } else if (a == "-w") {
      // Without a file name the switch is passed over silently: has_wires stays false and the
      // default "design.w" remains. -place and -c treat their own defaults the same way.
      if (next(i, v)) {
        startup.wires_file = v;
        startup.has_wires = true;
      }
    } else if (matches(a, "-marker", 4, true)) {
      if (next(i, v)) {
        startup.marker_file = v;
        startup.has_markers = true;
      }
    } else if (a == "-place") {
      if (next(i, v)) {
        startup.placement_file = v;
        startup.has_placement = true;
      }
    } else if (a == "-place_sts") {
      if (!next(i, v)) {
        missing_argument("Place Status File", nullptr);
        continue;
      }
      startup.place_status_file = v;
      startup.has_place_status = true;
    } else if (a == "-nodid") {
      startup.no_journal = true;
    } else if (a == "-o") {
      if (!next(i, v)) {
        missing_argument("Output File", "outputFileMiss");
        continue;
      }
      startup.output_file = v;
      startup.has_output = true;
    } else if (a == "-krdmode") {
      startup.krd_mode = true;
    } else if (a == "-bound") {
      if (next(i, v)) {
        startup.boundary_file = v;
        startup.has_boundary = true;
      }
    } else if (a == "-c") {
      if (next(i, v)) {
        startup.color_file = v;
        startup.has_color = true;
      }
    } else if (a == "-s") {
      if (!next(i, v)) {
        missing_argument("Status File", nullptr);
        continue;
      }
      startup.status_file = v;
      startup.has_status = true;
    } else if (a == "-wo") {
      if (next(i, v)) startup.wires_output_name = v;
    } else if (a == "-h") {
      // This is the host name; help is asked for with -help or -usage.
      if (!next(i, v)) {
        emit_message("hostNameMiss");
        continue;
      }
      startup.host_name = v;
    } else if (a == "-r") {
      if (i + 2 >= n) {
        emit_message("showUserUsage");
        // Skips a lone unit word, which would otherwise be read on the next turn as the design
        // path.
        if (i + 1 < n) ++i;
        continue;
      }
      std::string unit = args[++i], res = args[++i];
      char* end = nullptr;
      long r = std::strtol(res.c_str(), &end, 10);
      // The whole word must be a number: "1000x" leaves end at the "x" and is refused. The upper
      // limit keeps the cast to int32_t exact. Both words are already consumed, so a refused pair
      // is not read again.
      if (!lookup_unit(unit.c_str()) || !end || *end || r <= 0 || r > 2147483647L) {
        emit_message("showUserUsage");
        continue;
      }
      set_master_unit(unit.c_str(), static_cast<int32_t>(r));
    } else if (a == "-z") {
      if (next(i, v)) {
        zone_divider = std::atoi(v.c_str());
        // The unit and resolution are passed back unchanged, after zone_divider has its new value;
        // keep this order.
        set_master_unit(master_unit_name(), master_resolution());
      }
    } else if (a == "-zc") {
      if (next(i, v)) {
        int z = std::atoi(v.c_str());
        // Values 0 to 4 are kept and others become 1, so "7" and "-1" both give 1. A word that is
        // no number reads as 0 and stays 0.
        startup.place_zone_multiplier = z < 0 || z > 4 ? 1 : z;
      }
    } else if (a == "-zp") {
    } else if (a == "-dataprep") {
      startup.dataprep = true;
      dataprep_flag = true;
      emit_message("vidaDidoMode");
    } else if (matches(a, "-image_sampler", 10)) {
      // Implies data preparation and also turns checking off, which -dataprep alone does not.
      startup.dataprep = startup.image_sampler = true;
      startup.no_check = true;
      dataprep_flag = true;
      emit_message("vidaDidoMode");
    } else if (matches(a, "-merge_strong_same_name_pins", 13, true)) {
      startup.merge_strong_same_name_pins = true;
      emit_message("mergerStrongSameNamePin");
    } else if (matches(a, "-merge_conductors_and_keepouts", 11, true)) {
      startup.merge_conductors_and_keepouts = true;
      emit_message("MergerConductorsandKeepouts");
    } else if (a == "-always_link_conductors") {
      startup.always_link_conductors = true;
      emit_message("alwaysFindConnectionForConductor");
    } else if (a == "-f") {
      if (!next(i, v)) {
        emit_message("fileFormatMiss");
        continue;
      }
      startup.file_format = v;
      emit_message("syntaxFormat", v.c_str());
    } else if (a == "-docmd") {
      if (!next(i, v)) {
        emit_message("doCommandMiss");
        continue;
      }
      startup.start_command = v;
      add_startup_item(v.c_str(), STARTUP_COMMAND);
    } else if (a == "-demo") {
      startup.demo = true;
    } else if (a == "-quit") {
      startup.quit_after_startup = true;
      emit_message("jobAutoQuit", product_title());
    } else if (matches(a, "-noinit", 6, true)) {
      startup.no_init = true;
    } else if (matches(a, "-nowire", 4, true)) {
      startup.ignore_prewires = true;
      // "-nowire exclude io_port" takes both extra words. After "exclude" with any other word,
      // only "exclude" is taken, and the other word is read on the next turn as an argument of its
      // own.
      if (i + 2 < n && args[i + 1] == "exclude" && matches(args[i + 2], "io_port", 7)) {
        startup.keep_io_port_wires = true;
        i += 2;
      } else if (i + 1 < n && args[i + 1] == "exclude") {
        ++i;
      }
      emit_message("dumpPreWire");
    } else if (a == "-nocheck") {
      startup.no_check = true;
      emit_message("dumpPreWire");
    } else if (a == "-pinopt") {
      startup.pin_opt = startup.no_check = true;
      emit_message("pinOptStartup");
    } else if (a == "-norepaint") {
      startup.no_repaint = true;
      emit_message("needPaintEnable");
    } else if (matches(a, "-nograph", 4, true)) {
      // The prefix is "-nog", so the short switch lands here too and does not reach the list of
      // switches read earlier. A level above zero stays as it is and the switch is reported as
      // late.
      if (graphics_level > 0) emit_message("lateSwitchIgnored", a.c_str());
      else graphics_level = 0;
    } else if (matches(a, "-nostartup", 6, true)) {
      startup.no_startup_form = true;
    } else if (matches(a, "-simple", 4, true)) {
      startup.simplify_polygons = true;
    } else if (matches(a, "-oldpoly", 6, true)) {
      startup.old_poly = true;
      polygon_decomposition_mode = 0;
    } else if (matches(a, "-trapezoid", 5, true)) {
      // In IC mode the switch is accepted without effect. Elsewhere, if -oldpoly is given too, the
      // later of the two decides the mode, though both flags stay set.
      if (!is_ic_mode()) startup.trapezoid = true, polygon_decomposition_mode = 2;
    } else if (a == "-noclean") {
      startup.keep_orphans = true;
      emit_message("noShapeRemove");
    } else if (a == "-clean") {
      startup.remove_orphans = true;
    } else if (a == "-encompass_component_pins") {
      startup.encompass_component_pins = true;
    } else if (a == "-nocutout") {
      startup.no_cutout = true;
    } else if (a == "-cut_by_clearance") {
      startup.cut_by_clearance = true;
    } else if (a == "-cut_to_edge") {
      startup.cut_to_edge = true;
    } else if (a == "-ignore_cut_layer") {
      startup.ignore_cut_layer = true;
    } else if (a == "-decompose_circle") {
      if (next(i, v)) startup.decompose_circle = std::atof(v.c_str());
    } else if (a == "-load_all_images") {
      startup.load_all_images = true;
    } else if (a == "-remove_unused_images") {
      startup.remove_unused_images = true;
    } else if (a == "-rotate_first") {
      startup.rotate_first = true;
      rotate_first_switch = true;
    } else if (a == "-translation_mode") {
      startup.translation_mode = true;
    } else if (a == "-eco") {
      if (!next(i, v)) {
        emit_message("ecoFileMiss");
        continue;
      }
      startup.eco_file = v;
      std::string cmd = "eco " + v;
      // Goes to the front of the start-up list, ahead of items already there: "-do x -eco e" puts
      // "eco e" before x.
      prepend_startup_item(cmd.c_str(), STARTUP_COMMAND);
    } else if (a == "-bigscr") {
    } else if (a == "-mz") {
      startup.mark_orientation = true;
    } else if (a == "-ignore_net") {
      startup.ignore_net = true;
      emit_message("ignoreNetReadWire");
    } else if (a == "-fix_net" || a == "-fixnet") {
      while (i + 1 < n && args[i + 1][0] != '-') startup.fixed_nets.push_back(args[++i]);
    } else if (a == "-new_difpair" || a == "-new_diffpair" || a == "-old_difpair" || a == "-old_diffpair") {
    } else if (a == "-no_unpair_net") {
      startup.no_unpair_net = true;
      emit_message("unpairNetforPlace");
    } else if (a == "-guidir") {
      // The value is taken off the line, so it cannot pass for a design path, but it is not
      // stored.
      if (!next(i, v)) emit_message("switchRequiresArgument", "-guidir");
    } else if (a == "-palimbre" || a == "-corvane") {
    } else if (a == "-master" || a == "-remote") {
      if (startup.companion_mode != 0)
        out_fprintf(stderr, "### Previous %s mode switch ignored.\n", startup.companion_mode == 1 ? "master" : "slave");
      // The last of -master and -remote wins, and names from an earlier one are dropped.
      startup.companion_names.clear();
      startup.companion_mode = a == "-master" ? 1 : 2;
      // The names are optional, but a following word without a dash is always taken as them, so a
      // design path cannot come directly after this switch.
      if (i + 1 < n && args[i + 1][0] != '-') {
        std::string list = args[++i];
        if (a == "-master") {
          size_t b = 0;
          // For "a,,b" the start b goes 0, 2, 3 and yields "a", an empty name that is skipped, and
          // "b". With a trailing comma b equals the size, which substr still accepts. -remote
          // keeps its word whole, commas included.
          while (b <= list.size()) {
            size_t e = list.find(',', b);
            std::string name = list.substr(b, e == std::string::npos ? std::string::npos : e - b);
            if (!name.empty()) startup.companion_names.push_back(name);
            if (e == std::string::npos) break;
            b = e + 1;
          }
        } else {
          startup.companion_names.push_back(list);
        }
      }
    } else if (a == "-synth") {
      startup.companion_synthesis = true;
    } else if (a == "-path2twire_1") {
      startup.path2twire = 1;
    } else if (a == "-path2twire_2") {
      startup.path2twire = 2;
    } else if (a == "-pe_setup") {
      // next must stay first in the test: outside IC mode the file name is then still consumed and
      // not read as the design path.
      if (next(i, v) && is_ic_mode()) {
        startup.pe_setup_file = v;
        startup.has_pe_setup = true;
      }
    } else if (a == "-turbo_lexer") {
      startup.turbo_lexer = true;
    } else if (a == "-nog" || a == "-ic" || a == "-pcb" || a == "-nodrevo" || a == "-zor_version") {
      // Read before this parse.
    } else if (!a.empty() && a[0] != '-' && !startup.has_design) {
      // Only the first plain word becomes the design; a second one is reported as unknown, as is
      // an empty argument.
      set_design(a);
    } else {
      emit_message("unknownArgment", a.c_str());
    }
  }
  if (graphics_level == 0) emit_message("noGraphicMode");
  // Reported after the loop because a later -design can still change the name: "a.dsn -design b"
  // shows "b".
  if (startup.has_design) emit_message("designFileName", design_path().c_str());
  if (startup.has_do) batch_file_name();
  check_host_library();
  return 0;
}

void check_host_library() {
  // Stand-in until switches that name the host-framework library, cell and
  // view exist: the messaging library takes only its own two switches from
  // the arguments, so the three names stay empty.
  const startup_settings& s = startup;
  if (s.host_library.empty() && s.host_cell.empty() && s.host_view.empty() && !s.host_library_mode) return;
  startup.host_library_mode = true;
  // Each missing name gets its message before the throw, so one run reports them all.
  bool missing = false;
  if (s.host_library.empty()) emit_message("libNameMissing"), missing = true;
  if (s.host_cell.empty()) emit_message("cellNameMissing"), missing = true;
  if (s.host_view.empty()) emit_message("viewNameMissing"), missing = true;
  if (missing) throw ZORTerminationReason(16);
  if (host_db_report_system() != 0) throw ZORTerminationReason(18);
  // The design is opened twice, with a last argument of 0 and then 1; if the first open fails, the
  // second is not tried.
  if (host_db_open(s.host_library.c_str(), s.host_cell.c_str(), s.host_view.c_str(), 0) != 0 ||
      host_db_open(s.host_library.c_str(), s.host_cell.c_str(), s.host_view.c_str(), 1) != 0)
    throw ZORTerminationReason(16);
}

// The pointer stays good only until the next set_startup_message.
const char* startup_message_text() { return startup_message.c_str(); }

void set_startup_message(const char* text) {
  startup_message = text ? text : "";
  gui_set_variable("startup_message", startup_message.c_str(), nullptr, 3);
}

void print_switch_help() {
  emit_message("commandSwitchHeader");
  // In the order of the list; the IC-only switches show in IC mode only.
  // "-zor_version" has the line of "zor": a line of its own would repeat it.
  static const struct {
    const char* word;
    bool ic_only;
  } kList[] = {{"c", false},         {"zor", false},        {"dataprep", false},    {"did", false},
               {"display", false},   {"do", false},         {"docmd", false},       {"fixnet", true},
               {"geometry", false},  {"help", false},       {"marker", true},       {"mergec", false},
               {"merges", false},    {"noclean", false},    {"nocutout", true},     {"nog", false},
               {"noinit", true},     {"nowire", false},     {"o", false},           {"path2twire1", true},
               {"path2twire2", true}, {"pesetup", true},    {"private", false},     {"quit", false},
               {"s", false},         {"sim", false},        {"translation", true},
               {"palimbre", true},   {"w", false}};
  for (const auto& e : kList) {
    if (e.ic_only && !is_ic_mode()) continue;
    // The words are endings of message keys, not always switch spellings: "mergec" asks for
    // "commandSwitchmergec". A new entry needs a message under its key.
    std::string key = std::string("commandSwitch") + e.word;
    emit_message(key.c_str());
  }
  emit_message("commandWordsInReadme");
}
