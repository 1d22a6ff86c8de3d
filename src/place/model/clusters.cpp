// The cluster definition: "(cluster ID clause ...)".

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "geometry/shape.h"
#include "place/model/floor_plan_model.h"
#include "place/model/place_rules.h"
#include "database/keywords.h"
#include "reader/reader_services.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"
#include "selection/selection.h"

namespace {

// False when read_token reports anything but 0, which the callers take as the end of input inside
// a clause. The token must have room for kTokenBuffer characters.
bool cluster_next(char* token) {
  int code = 0;
  return read_token(&code, token, TOKEN_STRIP_QUOTES) == 0;
}

// Set only at the very end of define_cluster, so a definition that fails leaves the name of the
// one before it.
std::string last_cluster;

// What one definition collects before it changes the cluster.
struct cluster_edit {
  std::vector<place_typ*> components;  // (component ...), members from the start
  std::vector<place_typ*> add_components, remove_components;
  bool add_selected = false, remove_selected = false;
  std::vector<std::string> subclusters, add_subclusters, remove_subclusters;
  bool add_selected_subclusters = false, remove_selected_subclusters = false;
  std::vector<macro_element> io_ports, add_io_ports, remove_io_ports;
  std::vector<std::pair<place_typ*, relative_place>> super_placement;
  place_typ* base = nullptr;
  std::string clone;
  bool type_given = false, clone_given = false;
  // Stays true unless a super_placement, outline or aspect_ratio clause is read. While true, a
  // super cluster that is no clone takes its members' relative places from where they are now.
  bool automatic_relative = true;
  uint8_t type = 0;
  bool selected = false;
  // The arrangement its place_rule clauses read, applied once the members
  // are known.
  std::vector<cluster_constraint_read> constraints;
};

// Elements of all sorts share one list and are told apart by kind: 1 is a component, held by
// pointer, 2 a subcluster, held by name, and 4 an io port, held by name and net.
bool holds_component(const macro_typ& m, const place_typ* c) {
  for (const macro_element& e : m.elements)
    if (e.kind == 1 && e.component == c) return true;
  return false;
}

bool has_subclusters(const macro_typ& m) {
  for (const macro_element& e : m.elements)
    if (e.kind == 2) return true;
  return false;
}

int count_components(const macro_typ& m) {
  int n = 0;
  for (const macro_element& e : m.elements)
    if (e.kind == 1) ++n;
  return n;
}

// Component names (or "selected" when allowed) up to ")".
int read_component_names(std::vector<place_typ*>& out, bool* selected) {
  char token[kTokenBuffer];
  for (;;) {
    if (!cluster_next(token)) return 1;
    if (is_close(token)) return 0;
    // With a null flag the word is not special and is looked up as a component name; the plain
    // (component ...) form calls it that way.
    if (selected && word_is(token, "selected")) {
      *selected = true;
      continue;
    }
    place_typ* c = find_component(token);
    if (!c) {
      emit_message("compNotDefine", token);
      return 1;
    }
    out.push_back(c);
  }
}

// An unknown cluster ends the clause with an error, while the cluster's own name only gets a
// message and is left out, so the rest of the list still counts.
int read_cluster_names(const std::string& self, std::vector<std::string>& out, bool* selected) {
  char token[kTokenBuffer];
  for (;;) {
    if (!cluster_next(token)) return 1;
    if (is_close(token)) return 0;
    if (selected && word_is(token, "selected")) {
      *selected = true;
      continue;
    }
    if (!find_cluster(token)) {
      emit_message("clusterNotDefine", token);
      return 1;
    }
    if (self == token) {
      emit_message("clusterNotContainCluster", token);
      continue;
    }
    out.push_back(token);
  }
}

// (io_port PORT NET): the port's name and its net.
int read_io_port(std::vector<macro_element>& out) {
  char port[kTokenBuffer], net[kTokenBuffer], close[kTokenBuffer];
  if (!cluster_next(port) || !cluster_next(net) || !cluster_next(close) || !is_close(close)) return 1;
  macro_element e;
  e.kind = 4;
  e.name = port;
  e.net = net;
  out.push_back(e);
  return 0;
}

// (place NAME X Y [front|back] [ROTATION] ...) of a super placement, after
// "place".
int read_super_place(cluster_edit& edit) {
  char token[kTokenBuffer];
  if (!cluster_next(token)) return 1;
  place_typ* c = find_component(token);
  if (!c) {
    emit_message("compNotDefine", token);
    return 1;
  }
  relative_place r;
  if (read_point(&r.x, &r.y) != 0) return 1;
  // The component's present mirror is the starting value, kept when the clause has no mirror of
  // its own.
  r.mirror = c->mirror;
  while (cluster_next(token) && !is_close(token)) {
    if (is_open(token)) {
      // (mirror x|y|xy|off): the member's mirror in the super cluster,
      // whatever the component has now.
      if (!cluster_next(token)) return 1;
      if (word_is(token, "mirror")) {
        if (!cluster_next(token)) return 1;
        // The position in the table is the mirror code: off 0, y 1, x 2, xy 3. A word not in the
        // table leaves the mirror as it was.
        static const char* const kMirrors[] = {"off", "y", "x", "xy"};
        for (int code = 0; code < 4; ++code)
          if (word_is(token, kMirrors[code])) r.mirror = code;
        if (!cluster_next(token) || !is_close(token)) return 1;
        continue;
      }
      // Skips an unknown nested clause by counting parentheses. For "(foo (a b) c)" the word foo
      // gives depth 1, the inner pair takes it to 2 and back to 1, and the last ")" brings it to
      // 0. Input that ends before that is an error.
      int depth = is_open(token) ? 2 : is_close(token) ? 0 : 1;
      while (depth > 0 && cluster_next(token)) depth += is_open(token) ? 1 : is_close(token) ? -1 : 0;
      if (depth > 0) return 1;
      continue;
    }
    if (word_is(token, "front")) r.side = 0;
    else if (word_is(token, "back")) r.side = 1;
    else r.rotation = std::atof(token);
  }
  // Brings the angle into 0 up to but not including 360: -90 becomes 270 and 450 becomes 90. The
  // inner fmod keeps the sign, so 360 is added before the second one.
  r.rotation = std::fmod(std::fmod(r.rotation, 360.0) + 360.0, 360.0);
  edit.super_placement.emplace_back(c, r);
  return 0;
}

// (type word ... [(super_placement ...)] [(base_component NAME)]).
int read_type(cluster_edit& edit) {
  char token[kTokenBuffer];
  for (;;) {
    if (!cluster_next(token)) return 1;
    if (is_close(token)) return 0;
    if (is_open(token)) {
      // Nested clauses are accepted only once the word super has been read, because the type bits
      // gather from left to right: "(type super (base_component U1))" is good, the same with the
      // words the other way round is an error.
      if (!(edit.type & cluster_type::kSuper) || !cluster_next(token)) return 1;
      if (word_prefix(token, "super_placement", 5)) {
        // Places given by hand replace those that define_cluster would otherwise work out from the
        // present positions.
        edit.automatic_relative = false;
        for (;;) {
          if (!cluster_next(token)) return 1;
          if (is_close(token)) break;
          if (!is_open(token) || !cluster_next(token) || !word_is(token, "place") || read_super_place(edit) != 0) return 1;
        }
      } else if (word_prefix(token, "base_component", 4)) {
        if (!cluster_next(token)) return 1;
        edit.base = find_component(token);
        if (!edit.base) {
          emit_message("compNotDefine", token);
          return 1;
        }
        if (!cluster_next(token) || !is_close(token)) return 1;
      } else {
        return 1;
      }
      continue;
    }
    // The words add up, so one cluster can have several types at once; join_members then records
    // it in the list of each.
    if (word_prefix(token, "bus", 3)) edit.type |= cluster_type::kBus;
    else if (word_prefix(token, "plan", 3)) edit.type |= cluster_type::kFloorPlan;
    else if (word_prefix(token, "super", 3)) edit.type |= cluster_type::kSuper;
    else if (word_prefix(token, "piggy_back", 3)) edit.type |= cluster_type::kPiggyBack;
    else return 1;
  }
}

// The link is kept on both sides, as the child's parent name and as an element of the parent. The
// child's side is set even when the element is there already, and no second element is made.
void link_subcluster(macro_typ& parent, const std::string& sub) {
  macro_typ* child = find_cluster(sub.c_str());
  if (!child) return;
  child->parent = parent.name;
  for (const macro_element& e : parent.elements)
    if (e.kind == 2 && e.name == sub) return;
  macro_element e;
  e.kind = 2;
  e.name = sub;
  parent.elements.push_back(e);
}

void unlink_subcluster(macro_typ& parent, const std::string& sub) {
  macro_typ* child = find_cluster(sub.c_str());
  // Only the cluster that the child names as its parent may release it; for any other the call
  // changes nothing.
  if (!child || child->parent != parent.name) return;
  std::erase_if(parent.elements, [&sub](const macro_element& e) { return e.kind == 2 && e.name == sub; });
  // The parent's locks and displacements may still name the subcluster that has just left, so they
  // are pruned against the new element list.
  macro_drop_stale_constraints(parent);
  // Its own subclusters move up to the parent.
  std::vector<std::string> grandchildren;
  // The names are gathered first because the next loop erases from the list that this one walks.
  for (const macro_element& e : child->elements)
    if (e.kind == 2) grandchildren.push_back(e.name);
  for (const std::string& g : grandchildren) {
    std::erase_if(child->elements, [&g](const macro_element& e) { return e.kind == 2 && e.name == g; });
    link_subcluster(parent, g);
  }
  child->parent.clear();
}

// Refuses an unknown cluster silently, and with a printed line one that is a child of this parent
// already or is itself this cluster's parent. It changes nothing; link_subcluster does that
// afterwards.
bool can_be_subcluster(const macro_typ& parent, const std::string& sub) {
  const macro_typ* child = find_cluster(sub.c_str());
  if (!child) return false;
  if (child->parent == parent.name) {
    out_printf("## Cluster %s is a subcluster of cluster %s already.\n", sub.c_str(), parent.name.c_str());
    return false;
  }
  if (parent.parent == sub) {
    out_printf("## Cluster %s can't be assigned as sub class to its subcluster %s.\n", parent.name.c_str(),
               sub.c_str());
    return false;
  }
  return true;
}

// A component already present is not added twice. The kind is not set here, so this relies on a
// new macro_element having kind 1, the kind that holds_component looks for.
void add_component(macro_typ& m, place_typ* c) {
  if (holds_component(m, c)) return;
  macro_element e;
  e.component = c;
  m.elements.push_back(e);
}

// Undoes both sides: the element and its constraints in the cluster, and the cluster's name in the
// component's own record. A component that was no member passes through without effect on the
// elements.
void remove_component(macro_typ& m, place_typ* c) {
  std::erase_if(m.elements, [c](const macro_element& e) { return e.kind == 1 && e.component == c; });
  macro_drop_stale_constraints(m);
  if (place_fp_typ* fp = component_fp_if_any(c)) {
    if (fp->super_cluster == m.name) {
      // The relative place belongs to the membership in the super cluster, so it ends with it.
      fp->super_cluster.clear();
      fp->has_relative = false;
    }
    std::erase(fp->floor_plan_clusters, m.name);
    std::erase(fp->piggy_back_clusters, m.name);
    // May give the record up, so fp must not be used after this.
    release_place_fp_if_empty(c);
  }
}

std::vector<place_typ*> selected_components() {
  std::vector<place_typ*> out;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (c->isSelected()) out.push_back(c);
  return out;
}

// A component that belongs to another cluster moves only when the user
// agrees; it then leaves all its clusters.
bool ok_to_change_cluster(place_typ* c, const macro_typ& m) {
  const place_fp_typ* fp = component_fp_if_any(c);
  if (!fp) return true;
  // One cluster stands for the component's present membership in the question: the super cluster
  // if there is one, else the first floor plan cluster, else the first piggy back one. With none,
  // or with m itself, nothing is asked.
  std::string current = fp->super_cluster;
  if (current.empty() && !fp->floor_plan_clusters.empty()) current = fp->floor_plan_clusters.front();
  if (current.empty() && !fp->piggy_back_clusters.empty()) current = fp->piggy_back_clusters.front();
  if (current.empty() || current == m.name) return true;
  const macro_typ* other = find_cluster(current.c_str());
  // Outside chip mode the user is asked whenever the component has another cluster. In chip mode
  // that happens only when both clusters are super ones; otherwise the component joins the new one
  // and keeps the old.
  const bool ask = !is_ic_mode() || (other && (other->type & cluster_type::kSuper) && (m.type & cluster_type::kSuper));
  if (!ask) return true;
  if (confirm_message("okToChangeCluster", c->name(), current.c_str(), m.name.c_str()) != 0) return false;
  // Copied because remove_component erases names from these very lists and may release the record
  // that holds them.
  std::vector<std::string> clusters = fp->floor_plan_clusters;
  if (!fp->super_cluster.empty()) clusters.push_back(fp->super_cluster);
  for (const std::string& p : fp->piggy_back_clusters) clusters.push_back(p);
  for (const std::string& name : clusters)
    if (macro_typ* held = find_cluster(name.c_str())) remove_component(*held, c);
  return true;
}

// The add and remove lists of a definition that changes a cluster.
void apply_edit_lists(macro_typ& m, const cluster_edit& edit) {
  // Additions come before removals, so a component named in both ends up outside the cluster. Each
  // added one is put to ok_to_change_cluster, and a refusal skips that component only.
  std::vector<place_typ*> adds = edit.add_components;
  if (edit.add_selected)
    for (place_typ* c : selected_components()) adds.push_back(c);
  for (place_typ* c : adds)
    if (!holds_component(m, c) && ok_to_change_cluster(c, m)) add_component(m, c);
  std::vector<place_typ*> removes = edit.remove_components;
  // When both the add and the remove clause say "selected", the selection is added and not taken
  // out again.
  if (edit.remove_selected && !edit.add_selected)
    for (place_typ* c : selected_components()) removes.push_back(c);
  for (place_typ* c : removes) remove_component(m, c);
  for (const std::string& sub : edit.add_subclusters) {
    const macro_typ* child = find_cluster(sub.c_str());
    if (!child) continue;
    // Keeps the nesting to one level on this path: a cluster with subclusters of its own cannot go
    // below another. It is skipped with a printed line and the rest of the list goes on.
    if (has_subclusters(*child)) {
      out_printf("Cluster %s cannot be a subcluster of cluster %s since it contains subclusters already.\n",
                 sub.c_str(), m.name.c_str());
      continue;
    }
    if (m.type & cluster_type::kSuper) {
      emit_message("NoAssignClusterToSuper", sub.c_str(), m.name.c_str());
      continue;
    }
    if (can_be_subcluster(m, sub)) link_subcluster(m, sub);
  }
  for (const std::string& sub : edit.remove_subclusters) unlink_subcluster(m, sub);
  for (const macro_element& port : edit.add_io_ports) {
    bool present = false;
    // A port is the same only when both name and net agree, so one port name may appear with two
    // nets.
    for (const macro_element& e : m.elements) present |= e.kind == 4 && e.name == port.name && e.net == port.net;
    if (!present) m.elements.push_back(port);
  }
  for (const macro_element& port : edit.remove_io_ports)
    std::erase_if(m.elements,
                  [&port](const macro_element& e) { return e.kind == 4 && e.name == port.name && e.net == port.net; });
}

// Each component member records the cluster in the list of its type; a
// member of another super cluster leaves that one, which is deleted.
int join_members(macro_typ& m) {
  // Name, members and type are copied before the loop, which then no longer reads m: macro_delete
  // below changes the set of clusters while the loop runs.
  const std::string name = m.name;
  std::vector<place_typ*> members;
  for (const macro_element& e : m.elements)
    if (e.kind == 1) members.push_back(e.component);
  const uint8_t type = m.type;
  for (place_typ* c : members) {
    place_fp_typ& fp = component_fp(c);
    if (type & cluster_type::kSuper) {
      if (!fp.super_cluster.empty() && fp.super_cluster != name) {
        const std::string other = fp.super_cluster;
        emit_message("macroSuperDelete", c->name(), other.c_str());
        // A component is in one super cluster at most. Taking a member from another one deletes
        // that whole cluster, and so its other members lose it too.
        macro_delete(other.c_str(), true);
      }
      // The record is fetched again here and below, since the deletion above may have released the
      // one that fp refers to.
      component_fp(c).super_cluster = name;
    }
    place_fp_typ& again = component_fp(c);
    if (type & cluster_type::kFloorPlan)
      if (std::find(again.floor_plan_clusters.begin(), again.floor_plan_clusters.end(), name) ==
          again.floor_plan_clusters.end())
        again.floor_plan_clusters.push_back(name);
    if (type & cluster_type::kPiggyBack)
      if (std::find(again.piggy_back_clusters.begin(), again.piggy_back_clusters.end(), name) ==
          again.piggy_back_clusters.end())
        again.piggy_back_clusters.push_back(name);
  }
  return 0;
}

// The members' places relative to the base component.
void set_relative_placement(macro_typ& m) {
  // Without a base component there is nothing to measure from, and the members keep the records
  // they have.
  place_typ* base = macro_base_component(m);
  if (!base) return;
  for (const macro_element& e : m.elements) {
    if (e.kind != 1) continue;
    place_fp_typ& fp = component_fp(e.component);
    fp.has_relative = true;
    // Only x and y are measured from the base: with the base at (1000, 2000), a member at (1500,
    // 1800) gets (500, -200), and the base itself gets (0, 0). Side, rotation and mirror are the
    // member's own, not differences.
    fp.relative.x = e.component->x - base->x;
    fp.relative.y = e.component->y - base->y;
    fp.relative.side = e.component->side;
    // The component holds its angle in hundredths of a degree and the relative place in degrees:
    // 9000 becomes 90.0.
    fp.relative.rotation = e.component->rotation / 100.0;
    fp.relative.mirror = e.component->mirror;
  }
}

// The base component goes first among the elements.
void set_base_component(macro_typ& m, place_typ* base) {
  // Adding first makes sure that the search below finds an element; a base that is a member
  // already is not added again.
  add_component(m, base);
  auto it = std::find_if(m.elements.begin(), m.elements.end(),
                         [base](const macro_element& e) { return e.kind == 1 && e.component == base; });
  // Moves the base to the front and keeps the others in their order: A B C with base C becomes C A
  // B.
  std::rotate(m.elements.begin(), it, it + 1);
}

// The type of the target and its constraint switches, when both clusters
// have as many components.
int set_clone(macro_typ& m, const macro_typ& target) {
  // With no elements on either side there is nothing to compare; the cluster becomes a floor plan
  // cluster and the definition goes on.
  if (m.elements.empty() || target.elements.empty()) {
    m.type |= cluster_type::kFloorPlan;
    return 0;
  }
  // Subclusters and io ports do not count, only components. A difference returns 1, which makes
  // define_cluster fail.
  const int a = count_components(m), b = count_components(target);
  if (a != b) {
    out_printf("## Cluster %s and cluster %s have different number of components, %d and %d respectively.\n",
               m.name.c_str(), target.name.c_str(), a, b);
    return 1;
  }
  m.type = target.type;
  // The grouping switch stays the cluster's own; all the others are taken over from the target.
  m.switches = (m.switches & cluster_switch::kGrouping) | (target.switches & ~cluster_switch::kGrouping);
  m.axis_coordinate[0] = target.axis_coordinate[0];
  m.axis_coordinate[1] = target.axis_coordinate[1];
  m.clone_target = target.name;
  // Stand-in until the placement engine places clusters: a clone takes its
  // target's type and constraints, and its members keep their places.
  return 0;
}

// Handles one clause whose keyword has been read, up to its ")"; 0 means go on, 1 ends the
// definition. Most clauses only fill edit, which define_cluster applies after the last one. Place
// rules, outline and aspect ratio go straight into m, and for a new cluster a later failure
// removes them by deleting the cluster.
int cluster_clause(const char* keyword, macro_typ*& m, cluster_edit& edit, bool existing, bool interactive) {
  const std::string self = m->name;
  char token[kTokenBuffer];
  if (word_prefix(keyword, "type", 3)) {
    // In interactive use type and cloning exclude each other, whichever comes first, and neither
    // is accepted for a cluster that exists already. A definition that is not interactive skips
    // these checks.
    if (interactive && edit.clone_given) {
      emit_message("copyClusterVSType", self.c_str());
      return 1;
    }
    if (interactive && existing) {
      emit_message("needToFrogetCluster");
      return 1;
    }
    edit.type_given = true;
    return read_type(edit);
  }
  if (word_prefix(keyword, "cloning", 4)) {
    if (interactive && edit.type_given) {
      emit_message("copyClusterVSType", self.c_str());
      return 1;
    }
    if (interactive && existing) return 1;
    char close[kTokenBuffer];
    if (!cluster_next(token) || !cluster_next(close) || !is_close(close)) return 1;
    // Set before the target is checked. A target that is unknown, has subclusters or has no
    // elements gives a message and returns 0, so the definition carries on without a clone.
    edit.clone_given = true;
    const macro_typ* target = find_cluster(token);
    if (!target) {
      emit_message("clusterNotFound", token);
      return 0;
    }
    if (has_subclusters(*target)) {
      emit_message("notCloneToClusterHasSubC", self.c_str(), token);
      return 0;
    }
    if (target->elements.empty()) {
      emit_message("notCloneToClusterHasNoComp", self.c_str(), token);
      return 0;
    }
    edit.clone = token;
    return 0;
  }
  // The add and remove forms before the plain ones they begin like.
  if (word_prefix(keyword, "add_component", 6)) return read_component_names(edit.add_components, &edit.add_selected);
  if (word_prefix(keyword, "remove_component", 9))
    return read_component_names(edit.remove_components, &edit.remove_selected);
  if (word_prefix(keyword, "add_io_port", 6)) return read_io_port(edit.add_io_ports);
  if (word_prefix(keyword, "remove_io_port", 9)) return read_io_port(edit.remove_io_ports);
  if (word_prefix(keyword, "add_subcluster", 7))
    return read_cluster_names(self, edit.add_subclusters, &edit.add_selected_subclusters);
  if (word_prefix(keyword, "remove_subcluster", 10))
    return read_cluster_names(self, edit.remove_subclusters, &edit.remove_selected_subclusters);
  // The plain forms give a new cluster its contents. For an existing cluster they are refused, and
  // the message names the add form to use instead.
  struct direct_form {
    const char* word;
    int n;
    const char* instead;
  };
  static constexpr direct_form kDirect[] = {
      {"component", 3, "add_component"}, {"io_port", 2, "add_io_port"}, {"subcluster", 6, "add_subcluster"}};
  for (const direct_form& f : kDirect) {
    if (!word_prefix(keyword, f.word, f.n)) continue;
    if (existing) {
      emit_message("useAddObjKeyWordToCluster", f.instead, keyword);
      return 1;
    }
    // The first letter tells the three forms apart: c, i, and otherwise s for subcluster.
    if (f.word[0] == 'c') return read_component_names(edit.components, nullptr);
    if (f.word[0] == 'i') return read_io_port(edit.io_ports);
    return read_cluster_names(self, edit.subclusters, nullptr);
  }
  if (word_is(keyword, "place_rule")) {
    // The clause is kept as written too: it goes back into the floor plan
    // unchanged.  What it says of the members' arrangement waits until the
    // members are known.
    std::string text;
    if (read_clause_text(text) != 0) return 1;
    // The text just read is pushed back as input, with a ")" put after it, so that the rule reader
    // can parse it a second time. A rule it cannot read adds no constraint, but its text is still
    // kept below.
    if (push_work_file("", nullptr, -1, (text + " )").c_str(), nullptr) == 0) {
      cluster_constraint_read read;
      if (plc_read_cluster_place_rule(self, &read) == 0) edit.constraints.push_back(std::move(read));
      pop_work_file();
    }
    m->place_rules.push_back(kept_rule_as_read(text));
    return 0;
  }
  // These clauses describe a cluster while it is being made, so an existing one refuses them.
  if (existing && (word_prefix(keyword, "outline", 3) || word_is(keyword, "aspect_ratio") ||
                   word_is(keyword, "selected")))
    return 1;
  if (word_prefix(keyword, "outline", 3)) {
    shape_typ* chain = nullptr;
    if (!cluster_next(token) || !is_open(token) || read_room_outline(&chain, 2) != 0) return 1;
    // The outline takes the shape chain over from the reader. As with the aspect ratio, a cluster
    // given a shape does not get automatic relative places.
    m->outline.reset(chain);
    edit.automatic_relative = false;
    return cluster_next(token) && is_close(token) ? 0 : 1;
  }
  if (word_is(keyword, "aspect_ratio")) {
    double a = 0.0;
    if (read_real(&a) != 0 || !cluster_next(token)) return 1;
    double b = 0.0;
    // The second number is optional. The token read to look for ")" is put back when it is
    // something else, so that read_real gets it: "(aspect_ratio 0.5 2)" gives 0.5 and 2,
    // "(aspect_ratio 0.5)" gives 0.5 and 0.
    if (!is_close(token)) {
      unread_token();
      if (read_real(&b) != 0 || !cluster_next(token) || !is_close(token)) return 1;
    }
    m->aspect[0] = a;
    m->aspect[1] = b;
    edit.automatic_relative = false;
    return 0;
  }
  if (word_is(keyword, "selected")) {
    // Only noted here; the selection itself is read in define_cluster after all clauses. A base
    // component may follow in parentheses, and then one more token is needed for the clause's own
    // ")".
    edit.selected = true;
    if (!cluster_next(token)) return 1;
    if (is_open(token)) {
      char close[kTokenBuffer];
      if (!cluster_next(token) || !word_prefix(token, "base_component", 4) || !cluster_next(token) || !cluster_next(close) ||
          !is_close(close))
        return 1;
      edit.base = find_component(token);
      if (!edit.base) {
        emit_message("compNotDefine", token);
        return 1;
      }
      if (!cluster_next(token)) return 1;
    }
    return is_close(token) ? 0 : 1;
  }
  return 1;
}

}  // namespace

// Keeps the rule that locks, displacements and axis pairs name only present elements. It has to
// run after each removal, and macro_apply_constraints ends with it because rules may name objects
// that are not members.
void macro_drop_stale_constraints(macro_typ& m) {
  const auto member = [&m](const cluster_object& o) {
    for (const macro_element& e : m.elements)
      if (e.kind == o.kind && (o.kind == 1 ? e.component == o.component : e.name == o.name)) return true;
    return false;
  };
  for (int i = 0; i < 2; ++i) {
    std::erase_if(m.locks[i], [&](const macro_lock_entry& e) { return !member(e.object); });
    std::erase_if(m.displacements[i], [&](const macro_displacement& e) { return !member(e.object); });
    // A pair needs both its components; when either has left, the whole pair goes. Pairs hold bare
    // components, so they are wrapped as objects of kind 1 for the test.
    std::erase_if(m.axis_pairs[i], [&](const macro_pair& p) {
      return !member(cluster_object{1, p.first, {}}) || !member(cluster_object{1, p.second, {}});
    });
  }
}

namespace {

namespace sw = cluster_switch;
namespace rb = cluster_rule_bit;

// A switch that the statements turned on or off; untouched otherwise.
void follow(uint32_t& switches, const cluster_constraint_read& r, uint32_t rule_bit, uint32_t switch_bits) {
  // With neither bit set the switches stay as they are; with both set, off wins because it is
  // tested last.
  if (r.on & rule_bit) switches |= switch_bits;
  if (r.off & rule_bit) switches &= ~switch_bits;
}

// Keeps one entry per object. A new one is copied in first and then updated like an old one, so
// the ordering of limits done in update holds for both.
template <typename Entry, typename Update>
void merge_entries(std::vector<Entry>& into, const std::vector<Entry>& given, Update update) {
  for (const Entry& g : given) {
    auto it = std::find_if(into.begin(), into.end(), [&g](const Entry& e) { return e.object == g.object; });
    if (it == into.end()) {
      into.push_back(g);
      // The push may move the vector's storage, so the iterator is taken afresh.
      it = into.end() - 1;
    }
    update(*it, g);
  }
}

}  // namespace

// Lays the statements of one rule over what the cluster has already: what the rule does not
// mention stays. In the arrays of two, index 0 is the vertical axis or x and index 1 the
// horizontal axis or y, so one loop serves both.
void macro_apply_constraints(macro_typ& m, const cluster_constraint_read& r) {
  uint32_t& s = m.switches;
  follow(s, r, rb::kGrouping, sw::kGrouping);
  follow(s, r, rb::kSameRow, sw::kSameRow);
  follow(s, r, rb::kLockOrient, sw::kLockOrient);
  follow(s, r, rb::kLockX, sw::kLockX);
  follow(s, r, rb::kLockY, sw::kLockY);
  follow(s, r, rb::kLockXY, sw::kLockXY);
  follow(s, r, rb::kLockPosition, sw::kLockPosition);
  const uint32_t align[2] = {rb::kAlignVertical, rb::kAlignHorizontal};
  const uint32_t align_outline[2] = {rb::kAlignVerticalOutline, rb::kAlignHorizontalOutline};
  const uint32_t align_switch[2] = {sw::kAlignVertical, sw::kAlignHorizontal};
  const uint32_t align_outline_switch[2] = {sw::kAlignVerticalOutline, sw::kAlignHorizontalOutline};
  for (int i = 0; i < 2; ++i) {
    follow(s, r, align[i], align_switch[i]);
    // Reference, layer and outline only matter with an alignment that is being turned on. A
    // reference or layer left out of the rule keeps its earlier value.
    if (!(r.on & align[i])) continue;
    if (r.align_reference[i]) m.align_reference[i] = r.align_reference[i];
    if (!r.align_layer[i].empty()) m.align_layer[i] = r.align_layer[i];
    follow(s, r, align_outline[i], align_outline_switch[i]);
  }
  if (r.on & rb::kLockOrder) {
    // The direction bits are cleared first, so that an earlier direction cannot linger: direction
    // 1 sets the vertical bit, 0 sets neither, and any other value sets the "none" bit.
    s = (s | sw::kLockOrder) & ~(sw::kOrderVertical | sw::kOrderNone);
    if (r.order_direction == 1) s |= sw::kOrderVertical;
    else if (r.order_direction != 0) s |= sw::kOrderNone;
  }
  if (r.off & rb::kLockOrder) s &= ~sw::kLockOrder;
  // The two forms of one axis exclude each other.
  const uint32_t axis[2] = {rb::kVerticalAxis, rb::kHorizontalAxis};
  const uint32_t strict[2] = {rb::kStrictX, rb::kStrictY};
  const uint32_t axis_switch[2] = {sw::kVerticalAxis, sw::kHorizontalAxis};
  const uint32_t strict_switch[2] = {sw::kStrictX, sw::kStrictY};
  const uint32_t floating_switch[2] = {sw::kXFloating, sw::kYFloating};
  const uint32_t axis_outline[2] = {rb::kVerticalAxisOutline, rb::kHorizontalAxisOutline};
  const uint32_t axis_outline_switch[2] = {sw::kVerticalAxisOutline, sw::kHorizontalAxisOutline};
  const uint32_t pairing[2] = {rb::kVerticalPairing, rb::kHorizontalPairing};
  for (int i = 0; i < 2; ++i) {
    if (r.on & axis[i]) {
      s = (s | axis_switch[i]) & ~strict_switch[i];
      // A floating axis has no fixed place, so the stored coordinate is left alone; a fixed one
      // clears the floating switch and takes the new coordinate.
      if (r.floating[i]) s |= floating_switch[i];
      else s &= ~floating_switch[i], m.axis_coordinate[i] = r.axis_coordinate[i];
      if (!r.axis_layer[i].empty()) m.axis_layer[i] = r.axis_layer[i];
      follow(s, r, axis_outline[i], axis_outline_switch[i]);
      if (r.axis_reference[i]) m.axis_reference[i] = r.axis_reference[i];
    } else if (r.on & strict[i]) {
      s = (s | strict_switch[i]) & ~axis_switch[i];
      m.axis_coordinate[i] = r.axis_coordinate[i];
    }
    // Turning off either form clears both and puts the coordinate back to 0. This comes after the
    // on branches, so off wins when a rule has both.
    if (r.off & (axis[i] | strict[i])) {
      s &= ~(axis_switch[i] | strict_switch[i]);
      m.axis_coordinate[i] = 0;
    }
    std::vector<macro_pair>& pairs = m.axis_pairs[i];
    if (r.on & pairing[i]) {
      // Members in order, the first with the second, the third with the
      // fourth; an odd last one stays alone.
      pairs.clear();
      // Holds the first component of a pair until its partner comes. For members A B C D E the
      // pairs are A-B and C-D, and E is still waiting when the loop ends.
      place_typ* waiting = nullptr;
      for (const macro_element& e : m.elements) {
        if (e.kind != 1) continue;
        if (!waiting) {
          waiting = e.component;
          continue;
        }
        pairs.push_back(macro_pair{waiting, e.component, false});
        waiting = nullptr;
      }
    } else if (r.off & pairing[i]) {
      pairs.clear();
    }
    for (const macro_pair& p : r.pairs[i]) {
      // A component is in one pair at most, so a given pair pushes out those that share either
      // end. With A-B and C-D present, giving B-C leaves only B-C.
      std::erase_if(pairs, [&p](const macro_pair& q) {
        return q.first == p.first || q.second == p.first || q.first == p.second || q.second == p.second;
      });
      pairs.push_back(p);
    }
    merge_entries(m.displacements[i], r.displacements[i], [](macro_displacement& e, const macro_displacement& g) {
      // The limits may be given in either order: 5 and 2 are stored as min 2 and max 5. The locks
      // below order low and high the same way.
      e.max = std::max(g.max, g.min), e.min = std::min(g.max, g.min);
    });
    merge_entries(m.locks[i], r.locks[i], [](macro_lock_entry& e, const macro_lock_entry& g) {
      e.at = g.at;
      e.low = std::min(g.low, g.high), e.high = std::max(g.low, g.high);
      if (g.reference) e.reference = g.reference;
    });
  }
  macro_drop_stale_constraints(m);
}

const std::string& last_defined_cluster() { return last_cluster; }

// Reads the definition after the word "cluster" and builds or changes the cluster in stages:
// clauses first, then members, base, clone, type, membership records, relative places and
// constraints. Each stage relies on those before it. Returns 0 when done, 1 on failure.
int define_cluster(bool interactive) {
  char token[kTokenBuffer];
  if (!cluster_next(token)) return 1;
  if (is_open(token) || is_close(token)) {
    emit_message("missingID", "cluster");
    return 1;
  }
  const std::string name = token;
  // Clusters and components share one set of names, so a component's name cannot be used for a
  // cluster.
  if (find_component(token)) {
    emit_message("notUniqueClusterID", token);
    return 1;
  }
  bool existing = find_cluster(token) != nullptr;
  // A floor plan being read replaces a cluster of the same name entirely. Outside that, an
  // existing cluster is kept and edited.
  if (existing && floor_plan_reading) {
    macro_delete(token, true);
    existing = false;
  }
  if (!existing) macro_create(token);
  // Deletes only a cluster that this call made.
  auto fail = [&]() {
    if (!existing) macro_delete(name.c_str(), true);
    return 1;
  };
  macro_typ* m = find_cluster(name.c_str());
  cluster_edit edit;
  for (;;) {
    if (!cluster_next(token)) return fail();
    if (is_close(token)) break;
    // The "(" before a clause is passed over, so the next token is its keyword.
    if (is_open(token)) continue;
    if (cluster_clause(token, m, edit, existing, interactive) != 0) return fail();
    m = find_cluster(name.c_str());
  }
  m = find_cluster(name.c_str());
  if (existing) {
    apply_edit_lists(*m, edit);
  } else {
    m->type = edit.type;
    for (place_typ* c : edit.components) add_component(*m, c);
    for (const macro_element& port : edit.io_ports) m->elements.push_back(port);
    for (const std::string& sub : edit.subclusters)
      if (can_be_subcluster(*m, sub)) link_subcluster(*m, sub);
    if (edit.selected) {
      const std::vector<place_typ*> selected = selected_components();
      if (selected.empty()) emit_message("noCompSelected");
      for (place_typ* c : selected) add_component(*m, c);
    }
    // A definition that names no contents takes the current selection instead, without the notice
    // that the selected clause gives when nothing is selected. The state bit marks a cluster
    // filled this way.
    if (m->elements.empty()) {
      for (place_typ* c : selected_components()) add_component(*m, c);
      if (!m->elements.empty()) m->state |= 0x20;
    }
  }
  for (const auto& [c, r] : edit.super_placement) {
    place_fp_typ& fp = component_fp(c);
    fp.has_relative = true;
    fp.relative = r;
  }
  if (m->elements.empty()) {
    // A super cluster without elements takes its members from the components placed in
    // super_placement. For other types an empty cluster only gives a message and is still defined.
    if (m->type & cluster_type::kSuper) {
      for (const auto& [c, r] : edit.super_placement) add_component(*m, c);
    } else if (!has_subclusters(*m)) {
      emit_message("noCompSelOrSpecCluster");
    }
  }
  if ((m->type & cluster_type::kSuper) && !edit.super_placement.empty()) {
    for (const macro_element& e : m->elements) {
      if (e.kind != 1) continue;
      // Once some places are given by hand, each component member needs one. Nothing is worked out
      // for the missing ones; the definition fails.
      const bool placed = std::any_of(edit.super_placement.begin(), edit.super_placement.end(),
                                      [&e](const auto& p) { return p.first == e.component; });
      if (!placed) {
        emit_message("norelativeDistofSuper", e.component->name(), name.c_str());
        return fail();
      }
    }
  }
  if (edit.base) set_base_component(*m, edit.base);
  if (!edit.clone.empty())
    if (const macro_typ* target = find_cluster(edit.clone.c_str()); target && set_clone(*m, *target) != 0)
      return fail();
  // Must come before join_members, which records the cluster by its type bits; with type 0 no
  // component would know of its cluster.
  if (m->type == 0) m->type = cluster_type::kFloorPlan;
  join_members(*m);
  // Looked up again because join_members may have deleted other clusters.
  m = find_cluster(name.c_str());
  // Runs after the base has been moved to the front and the members have joined. Places given by
  // hand, an outline, an aspect ratio or a clone keep it from running.
  if (edit.clone.empty() && (m->type & cluster_type::kSuper) && edit.automatic_relative) set_relative_placement(*m);
  // A chip's super cluster moves as one body: it keeps its orientation and
  // its members' lines.
  if (is_ic_mode() && (m->type & cluster_type::kSuper) && (edit.type_given || edit.clone_given))
    m->switches |= cluster_switch::kLockOrient | cluster_switch::kAlignVertical | cluster_switch::kAlignHorizontal;
  // Applied last, when the members to pair and check are known and the switches from the clone and
  // the chip defaults are set, so the cluster's own rules override them.
  for (const cluster_constraint_read& read : edit.constraints) macro_apply_constraints(*m, read);
  last_cluster = name;
  return 0;
}
