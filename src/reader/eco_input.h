// The eco command: carries the work of a session over from its base design
// to the design now loaded.  It reads the session, the base design and the
// loaded design's file with readers of its own (over the design reader's
// token reader), compares them section by section and runs a scratch do
// file of ordinary commands that re-apply each session change whose object
// is unchanged between the two designs.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class EcoTokenizer;

// The layer names met in shapes during one run, each kept once.
struct EcoNameTable {
  std::vector<std::unique_ptr<std::string>> names;
  const std::string* find_or_add(const char* name);
};

struct EcoShape {
  virtual ~EcoShape() = default;
  virtual int kind() const = 0;
  virtual int compare(const EcoShape& other) const = 0;
  virtual void read(EcoTokenizer& t, bool with_layer) = 0;
  virtual void print(FILE* file) const = 0;
  const std::string* layer = nullptr;
  // An image keepout's windows: openings in its shape, so two keepouts of
  // one shape but other windows keep out other places.
  std::vector<std::unique_ptr<EcoShape>> windows;
};
using EcoShapeSlot = std::unique_ptr<EcoShape>;

struct EcoRect : EcoShape {
  int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
  int kind() const override { return 1; }
  int compare(const EcoShape& other) const override;
  void read(EcoTokenizer& t, bool with_layer) override;
  void print(FILE* file) const override;
};

struct EcoPolygon : EcoShape {
  int width = 0;
  std::vector<std::pair<int, int>> points;
  int aperture = 2;
  int kind() const override { return 2; }
  int compare(const EcoShape& other) const override;
  void read(EcoTokenizer& t, bool with_layer) override;
  void print(FILE* file) const override;
};

// Board designs draw keepouts and pads as circles too: diameter and centre
// (0 0 when the file gives none).
struct EcoCircle : EcoShape {
  int diameter = 0, x = 0, y = 0;
  int kind() const override { return 4; }
  int compare(const EcoShape& other) const override;
  void read(EcoTokenizer& t, bool with_layer) override;
  void print(FILE* file) const override;
};

struct EcoPath : EcoPolygon {
  int kind() const override { return 3; }
  void print(FILE* file) const override;
};

struct EcoProperty {
  std::string name, value;
};

struct EcoImage;
struct EcoPin {
  std::string name;
  EcoImage* image = nullptr;
  // A board image's pin is a padstack placed in the image: its padstack
  // and place take part in the comparison as a shape pin's shapes do.
  std::string padstack;
  int x = 0, y = 0, rotation = 0;
  std::vector<EcoProperty> properties;
  std::vector<EcoShapeSlot> shapes;
};

struct EcoIdenticalPinGroup {
  int join = 0;
  std::vector<EcoPin*> pins;
};

struct EcoImage {
  std::string name;
  std::string text;
  std::vector<std::unique_ptr<EcoPin>> pins;
  std::vector<EcoProperty> properties;
  bool new_image = false;
  bool placeholder = false;
  std::string unit;
  EcoShapeSlot outline;
  std::vector<EcoShapeSlot> keepouts, bend_keepouts;
  std::vector<EcoIdenticalPinGroup> identical;

  void read(EcoTokenizer& t);
  int compare(const EcoImage& other) const;
  void writeFile(const std::string& directory) const;
};
using EcoImageList = std::vector<std::unique_ptr<EcoImage>>;

constexpr int kEcoNoLocation = -2147483647 - 1;

struct EcoPlacement {
  EcoImage* image = nullptr;
  std::string name;
  int x = kEcoNoLocation, y = kEcoNoLocation;
  // Degrees, 0 to under 360 (board designs turn parts by any angle); -1
  // when no location is given.
  double rotation = -1;
  // Placed on the board's back (PCB designs); IC cells are all front.
  bool back = false;
  int mirror = 0;
  int status = 0;
  const EcoPlacement* session_version = nullptr;
  // Set while the do file is written: the loaded design moved the
  // component, gave it another image or left it out.
  bool changed_in_loaded = false;
  int compare(const EcoPlacement& other) const;
};
using EcoPlacementList = std::vector<std::unique_ptr<EcoPlacement>>;

struct EcoPinRef {
  const EcoPlacement* placement = nullptr;
  const EcoPin* pin = nullptr;
};

struct EcoNet {
  bool has_wiring = false;
  std::string name;
  // 1 absent from the loaded design, 2 its pins differ there, 4 a
  // component it joins differs there (set while the do file is written).
  int marks = 0;
  std::vector<EcoPinRef> pins;
  std::string text;
  EcoNet* session = nullptr;
  void read(EcoTokenizer& t, const ::EcoPlacementList* placement);
  // False after a write error on the file.
  bool writeWires(FILE* file) const;
};

struct EcoNetwork {
  std::vector<std::unique_ptr<EcoNet>> nets;
  bool has_wiring = false;
  // The unit and resolution the wiring's numbers are written in (the
  // routes' own); empty when the file gives none.
  std::string resolution_unit;
  int resolution = 0;
};

// Keepout kinds, in the order keepout lists sort by.
enum EcoKeepoutKind {
  kEcoDeletedKeepout = 1,
  kEcoKeepout = 2,
  kEcoBendKeepout = 3,
  kEcoViaKeepout = 4,
  kEcoWireKeepout = 5,
  kEcoPlaceKeepout = 6,
  // Kinds the design reader reads and the session writer writes, which no
  // keepout list comparison looks at.
  kEcoElongateKeepout = 7,
  kEcoHorizontalKeepout = 8,
  kEcoVerticalKeepout = 9,
};

// A keepout of a structure section.  Design files number their keepouts in
// reading order; a session names the base design's keepout by number.
struct EcoKeepout {
  int sequence = 0;
  std::string name;  // empty: anonymous
  EcoShapeSlot shape;
  int kind = kEcoKeepout;
  // A session keepout's own rule as clauses in the numbers of the define
  // line (" (width 0.5) (clearance 1)"), and its type, attribute and place
  // rule entries (" (type protect) (attr test)"); both empty when it gives
  // none.
  std::string rule, words;
  // The body after the keyword, through its ")".
  void read(EcoTokenizer& t);
  // By kind, then shape; names and numbers take no part.
  int compare(const EcoKeepout& other) const;
};
using EcoKeepoutList = std::vector<std::unique_ptr<EcoKeepout>>;

struct EcoStructure {
  EcoShapeSlot boundary, place_boundary;
  std::vector<std::vector<std::string>> via_lists;
  EcoKeepoutList keepouts;
  // Merge results: the session's boundaries where it changed them (the
  // flag set, the shape possibly none) and the session's keepouts.
  bool boundary_changed = false, place_boundary_changed = false;
  const EcoShape* session_boundary = nullptr;
  const EcoShape* session_place_boundary = nullptr;
  const EcoKeepoutList* session_keepouts = nullptr;
};

struct EcoCluster {
  std::string name;
  std::vector<std::string> components;
  bool plan = false;
};

struct EcoRail {
  std::string name;
  const std::string* layer = nullptr;
  int width = 0, offset = 0;
  int position = 1;  // 1 inside, 2 outside, 3 above_center, 4 below_center
  bool sharable = false;
};

struct EcoRowColumn {
  int kind = 1;  // 1 row, 2 column
  std::string name;
  int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
  std::vector<std::string> allowed_types, allowed_orients, attached;
  int alignment = 0;  // 0 none, 1 top, 2 bottom, 3 left, 4 right, 5 auto, 6 origin, 7 center
  float max_util = 0;
  std::unique_ptr<EcoRail> rail;
  // By kind, name, alignment, max_util (to four places) and area.
  int compare(const EcoRowColumn& other) const;
  void print(FILE* file) const;
};

struct EcoComponentSpacing {
  std::string type1, type2;
  int distance1 = 0, distance2 = 0;
  bool allow_overlap = false;
  // By distances, the overlap flag, then the two types as an unordered pair.
  int compare(const EcoComponentSpacing& other) const;
  void print(FILE* file) const;
};

struct EcoFloorPlan {
  std::vector<EcoCluster> clusters;
  std::vector<std::unique_ptr<EcoRowColumn>> rows;
  std::vector<std::unique_ptr<EcoComponentSpacing>> spacings;
  // Merge results: the session's lists where it changed them.
  const std::vector<std::unique_ptr<EcoRowColumn>>* session_rows = nullptr;
  const std::vector<std::unique_ptr<EcoComponentSpacing>>* session_spacings = nullptr;
};

struct EcoDesign {
  std::string file_name, name;
  EcoStructure structure;
  EcoFloorPlan floor_plan;
  EcoImageList images;
  EcoPlacementList placement;
  EcoNetwork network;
  int read(const char* path);
};

struct EcoSession {
  std::string file_name, name, base_design;
  EcoStructure structure;
  EcoFloorPlan floor_plan;
  EcoImageList images;
  EcoPlacementList placement;
  EcoNetwork network;
  int read(const char* path);
};

// Readers of the sections (after the section keyword, through its ")").
void eco_read_shape(EcoShapeSlot& slot, EcoTokenizer& t);
void eco_read_library(EcoTokenizer& t, EcoImageList& images);
void eco_read_placement(EcoTokenizer& t, EcoImageList& images, EcoPlacementList& placement);
void eco_resolve_images(EcoPlacementList& placement, EcoImageList& images);
int eco_read_network(EcoNetwork& network, EcoTokenizer& t, const EcoPlacementList* placement);

void eco_read_structure(EcoStructure& structure, EcoTokenizer& t);
// How keepouts read from now on are numbered: a design file counts them
// from 1; a session gives each its number.
void eco_number_keepouts_as_design();
void eco_number_keepouts_as_session();

void eco_read_floor_plan(EcoFloorPlan& plan, EcoTokenizer& t);
void eco_merge_floor_plan(EcoFloorPlan& base, const EcoFloorPlan& session);
void eco_write_floor_plan(EcoFloorPlan& base, EcoFloorPlan& loaded, FILE* do_file);

void eco_merge_structure(EcoStructure& base, const EcoStructure& session);
void eco_write_structure(EcoStructure& base, EcoStructure& loaded, FILE* do_file);
// Removes the loaded design's keepout of that sequence number (undoable);
// a complaint on standard error when there is none.
void eco_delete_keepout(int sequence);

void eco_merge_placement(EcoDesign& base, const EcoSession& session);
void eco_write_placement(EcoDesign& base, EcoDesign& loaded, FILE* do_file);
void eco_merge_network(EcoNetwork& base, EcoNetwork& session);
void eco_write_network(EcoNetwork& base, EcoNetwork& loaded, EcoNetwork& session, FILE* do_file);
void eco_write_wires_file(const EcoNetwork& session, const char* path);

// The run; throws kEcoFailure on any failure.
void eco_run(const char* session_path, const char* loaded_design_path);
// -2 when the word is not "eco", 1 without a file name, 0 after a normal
// run, -1 after a failed one.
int cmd_eco(const char* word);
void register_eco_command();
// The image loader of a run: a session's changed image (its recorded text)
// read as a library item into a new image of the loaded design.
void eco_load_image(const char* name, const char* text);

// Set while the eco command runs; the design reader's keepouts consult it.
extern bool eco_in_progress;
// The image loader the command installs before each run (name, image text).
extern void (*eco_load_image_hook)(const char* name, const char* text);
// The keepout remover the run calls for each keepout the session deleted.
extern void (*eco_delete_keepout_hook)(int sequence);
