// The loaded design as the cell a rule program checks: its layers are the
// technology layers, the copper of its pins, vias and wires on a layer are
// that layer's figures, its unit is the rules' user unit, and what the run
// finds becomes the design's markers: each under the rule identifier
// "drcWhy", its text the check's label, on the check's technology layer
// (every layer when the check's layer is derived).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "verify/rule_program.h"

namespace verify {

class design_host : public rule_host {
 public:
  // Database units per unit of the design's current unit.
  double scale() const override;
  box extent() const override;
  bool has_layer(const std::string& name) const override;
  // The design's layers in their order; the spacing properties of none.
  std::vector<std::string> technology_layers() const override;
  std::optional<technology_value> layer_property(const std::string& layer, const std::string& property) const override;
  std::optional<technology_value> pair_property(const std::string& a, const std::string& b,
                                                const std::string& property) const override;
  std::vector<sla_ring> layer_figures(const std::string& name) const override;
  std::vector<std::string> nets() const override;
  // Component pins only: vias are wiring.
  std::vector<host_pin> pins() const override;
  void add_marker(const box& at, const std::string& layer, const std::string& label) override;
  // The cell is the loaded design: its properties are the design's, the
  // argument list kept as a text.
  bool has_cell() const override { return true; }
  bool set_cell_property(const std::string& name, const std::string& value) const override;
  // The cell is named by the design file, its view is the layout, and its
  // boundary is the design's.
  std::string cell_name() const override;
  std::string view_name() const override { return "layout"; }
  std::vector<view_property> cell_properties() const override;
  std::vector<sla_ring> boundary_figures() const override;
  // A terminal per net with component pins, named by the net; a supply
  // net's is global, and the figures of one pin share a key.
  std::vector<host_terminal> terminals() const override;
  // Another view of the cell is kept while the run writes it and saved as
  // a file beside the design's output, "<cell>.<view>".
  output_view* open_view(const std::string& name) override;
  std::string view_path(const output_view& view) const override;
  bool save_view(output_view& view) override;

 private:
  std::unique_ptr<output_view> view_;
};

// The rule identifier of the markers a run leaves.
inline constexpr const char* kRunMarkerRule = "drcWhy";

// Runs a compiled program on the loaded design: the markers of the run
// before it are dropped first, unless the program cannot run.  The number of markers written, or -1 when
// the program cannot run.
int run_on_design(const rule_program& program);

}  // namespace verify
