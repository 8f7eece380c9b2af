/*
 * Builds the Qt windows for three dialog models (item attributes, general information and map
 * colours) and registers each with the Qt platform under its model's resource name. Each window
 * holds a reference to its model. The item-attribute and general-information windows copy the
 * model's fields into their controls with load and copy them back with store, and their OK
 * handlers call store before the model's ok so the model sees the latest edits. The item-attribute
 * window also asks the model which controls are usable or shown, through a map from control ids to
 * widgets. The map-colours window uses a guard flag so its own refreshes of the controls are not
 * passed to the model as edits. Each registered function runs its window modally and turns the
 * QDialog result into the platform's OK or cancel code.
 */
#include "qt/attribute_dialogs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>
#include <functional>
#include <map>

#include "dialogs/general_info.h"
#include "dialogs/item_attributes.h"
#include "dialogs/map_colours_dialog.h"
#include "qt/qt_platform.h"
#include "text/textbin.h"

namespace kav::qt {
namespace {

using C = dialogs::AttrControl;

// Passes the view's explicit length, so the view need not end in a null character.
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
// msg and windowText look up display text by key in two fixed sections and convert it for Qt.
QString msg(std::string_view key) { return qs(text::displayText("Dialog Message", key)); }
QString windowText(std::string_view key) { return qs(text::displayText("Kav Window Text", key)); }

// Only QDialog::Accepted maps to OK. Rejected, and any other result, maps to cancel.
int dialogCode(int result) { return result == QDialog::Accepted ? platform::kDialogOk : platform::kDialogCancel; }

// The default range is the whole int range. Callers narrow it for smaller fields, for example
// -128..127 for the budget or 0..255 for a colour channel.
QSpinBox* intBox(QWidget* parent, int low = INT_MIN, int high = INT_MAX) {
  auto* b = new QSpinBox(parent);
  b->setRange(low, high);
  return b;
}
// Wider numbers (unsigned 32-bit fields) and the real numbers of the AI
// variables.
QDoubleSpinBox* wideBox(QWidget* parent, double low, double high, int decimals = 0) {
  auto* b = new QDoubleSpinBox(parent);
  // QSpinBox holds only int, so values up to 4294967295 need a double box. Zero decimals make it
  // step and show whole numbers; store truncates the double back to an integer.
  b->setDecimals(decimals);
  b->setRange(low, high);
  return b;
}

// Adds the entries in order, so combo index i is entries[i]. load and store depend on this to pass
// model indexes straight to and from currentIndex.
template <class Entries> void fillCombo(QComboBox* combo, const Entries& entries) {
  for (const auto& e : entries) combo->addItem(qs(e.text));
}
// The same index rule for plain name lists.
void fillNames(QComboBox* combo, const std::vector<std::string>& names) {
  for (const std::string& n : names) combo->addItem(qs(n));
}

// The groups of a large dialog in three columns, top to bottom in each; the
// buttons go below them.
std::array<QVBoxLayout*, 3> threeColumns(QVBoxLayout* top) {
  // The three columns share one horizontal layout that is added to top first, so anything added to
  // top later, such as the button box, sits below them.
  auto* columns = new QHBoxLayout;
  top->addLayout(columns);
  // Returned in left, middle, right order for structured binding.
  std::array<QVBoxLayout*, 3> out{};
  for (QVBoxLayout*& column : out) {
    column = new QVBoxLayout;
    columns->addLayout(column);
  }
  return out;
}

// Metres and fraction of one 16.16 value.
struct MetresBoxes {
  QSpinBox* metres = nullptr;
  QSpinBox* fraction = nullptr;
  QWidget* row = nullptr;
  // Builds one row: a metres box (-32768..32767), a fraction box (0..65535), and labels showing
  // the value as metres + fraction/65536. For example, metres 3 and fraction 32768 reads as 3.5.
  // It must run before load, value or setEnabled, because they use the pointers it sets. The boxes
  // are named name and name + "Fraction".
  void make(QWidget* parent, const char* name) {
    row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    metres = intBox(row, -32768, 32767);
    fraction = intBox(row, 0, 65535);
    metres->setObjectName(QString::fromLatin1(name));
    fraction->setObjectName(QString::fromLatin1(name) + QStringLiteral("Fraction"));
    h->addWidget(metres, 1);
    h->addWidget(new QLabel(QStringLiteral("+"), row));
    h->addWidget(fraction, 1);
    h->addWidget(new QLabel(QStringLiteral("/65536"), row));
  }
  void load(const dialogs::Metres& m) {
    metres->setValue(m.metres);
    fraction->setValue(m.fraction);
  }
  // Returns the two boxes' current values as they stand, with no normalising.
  dialogs::Metres value() const { return {metres->value(), fraction->value()}; }
  // Enables or disables the whole row, both boxes and labels.
  void setEnabled(bool on) { row->setEnabled(on); }
};

// --- Item Attributes ---

class ItemAttributesWidget : public QDialog {
 public:
  // Builds every group, binds each controllable widget to its control id and connects the
  // handlers. It then loads the model's fields and applies the model's rules.
  ItemAttributesWidget(dialogs::ItemAttributesDialog& model, QWidget* parent);

 private:
  // Copies the model's fields into the widgets.
  void load();
  // Copies the widgets back into the model's fields. The absolute-height box is not copied; the
  // model receives it only through setAbsoluteHeight.
  void store();
  // Enables each bound widget, and shows or hides the optional groups, according to the model.
  void applyRules();
  // A multimap, so one control id can drive several widgets. LessThan, for example, is bound to
  // both its check box and its count box.
  void bind(C control, QWidget* widget) { m_controls.emplace(control, widget); }

  dialogs::ItemAttributesDialog& m_model;
  // applyRules walks every entry here. Widgets that are never bound, such as the header labels,
  // keep their enabled state.
  std::multimap<C, QWidget*> m_controls;
  QLabel *m_type = nullptr, *m_ssn = nullptr, *m_graphic = nullptr;
  QPushButton* m_typeButton = nullptr;
  QComboBox *m_layer = nullptr, *m_spin = nullptr, *m_aiFile = nullptr, *m_group = nullptr, *m_team = nullptr,
            *m_alert = nullptr, *m_list = nullptr, *m_wpName = nullptr, *m_advance = nullptr, *m_effect = nullptr;
  QDoubleSpinBox *m_lfp = nullptr, *m_nextSsn = nullptr, *m_acc1 = nullptr, *m_acc2 = nullptr, *m_advTimer = nullptr,
                 *m_moveTimer = nullptr;
  MetresBoxes m_x, m_y, m_z, m_shineHeight, m_shineElevation, m_length;
  QCheckBox *m_absolute = nullptr, *m_lock = nullptr, *m_less = nullptr, *m_more = nullptr, *m_multi = nullptr,
            *m_critical = nullptr, *m_nav = nullptr;
  QSpinBox *m_heading = nullptr, *m_pitch = nullptr, *m_roll = nullptr, *m_lessCount = nullptr, *m_moreCount = nullptr,
           *m_maxAttack = nullptr, *m_maxDist = nullptr, *m_minDist = nullptr, *m_name = nullptr, *m_budget = nullptr,
           *m_number = nullptr, *m_distance = nullptr;
  // One check box per attribute bit, in the same order as the fields' attributes array and the
  // control ids counted from Blind.
  std::array<QCheckBox*, dialogs::kAttributeBits.size()> m_attributes{};
  QGroupBox *m_attributeGroup = nullptr, *m_effectGroup = nullptr, *m_shineGroup = nullptr, *m_areaGroup = nullptr;
  QWidget *m_shineHeightRow = nullptr, *m_shineElevationRow = nullptr, *m_lengthLabel = nullptr,
          *m_heightLabel = nullptr, *m_elevationLabel = nullptr;
  // One check box per area-effect slot, indexed by slot number.
  std::array<QCheckBox*, dialogs::kAreaEffectSlots> m_effectOn{};
  // Numeric value boxes, indexed by slot number. The mission-link slot uses m_missionLink instead
  // and is never given an entry here.
  std::array<QDoubleSpinBox*, 5> m_effectValue{};
  QLineEdit* m_missionLink = nullptr;
};

ItemAttributesWidget::ItemAttributesWidget(dialogs::ItemAttributesDialog& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
  setObjectName(QStringLiteral("ITEMATTRIB"));
  setWindowTitle(qs(model.title()));
  auto* top = new QVBoxLayout(this);
  // Each column is filled top to bottom, and each ends with a stretch so the groups pack at the
  // top.
  auto [left, middle, right] = threeColumns(top);

  // Header.
  auto* header = new QGroupBox(this);
  auto* hf = new QFormLayout(header);
  m_type = new QLabel(header);
  m_ssn = new QLabel(header);
  m_graphic = new QLabel(header);
  m_typeButton = new QPushButton(header);
  m_typeButton->setObjectName(QStringLiteral("itemType"));
  // The type label and the other header label share one form row.
  hf->addRow(m_type, m_ssn);
  hf->addRow(m_graphic);
  hf->addRow(m_typeButton);
  m_layer = new QComboBox(header);
  m_layer->setObjectName(QStringLiteral("layer"));
  fillCombo(m_layer, model.layerEntries());
  hf->addRow(msg("LAYER"), m_layer);
  // 0..4294967295 covers every unsigned 32-bit value.
  m_lfp = wideBox(header, 0, 4294967295.0);
  hf->addRow(msg("LFP_GROUP"), m_lfp);
  m_nextSsn = wideBox(header, 0, 4294967295.0);
  hf->addRow(msg("NEXTSSN"), m_nextSsn);
  m_spin = new QComboBox(header);
  fillCombo(m_spin, model.spinColourEntries());
  hf->addRow(msg("SPINMAP_OVERRIDE"), m_spin);
  left->addWidget(header);
  // These bindings let applyRules enable or disable the header controls. The three labels are left
  // out, so they always stay enabled.
  bind(C::TypeButton, m_typeButton), bind(C::Layer, m_layer), bind(C::LfpGroup, m_lfp), bind(C::NextSsn, m_nextSsn),
      bind(C::SpinColour, m_spin);

  // Position.
  auto* position = new QGroupBox(msg("POSITION"), this);
  auto* pf = new QFormLayout(position);
  // Each coordinate is a metres-plus-fraction row, named "x", "xFraction", and so on.
  m_x.make(position, "x");
  m_y.make(position, "y");
  m_z.make(position, "z");
  pf->addRow(msg("X_COORD"), m_x.row);
  pf->addRow(msg("Y_COORD"), m_y.row);
  pf->addRow(msg("Z_COORD"), m_z.row);
  m_absolute = new QCheckBox(windowText("ABSOLUTE_HEIGHT"), position);
  m_lock = new QCheckBox(windowText("HEIGHT_LOCK"), position);
  auto* boxes = new QHBoxLayout;
  boxes->addWidget(m_absolute);
  boxes->addWidget(m_lock);
  pf->addRow(boxes);
  left->addWidget(position);
  // The coordinates are bound through their row widgets, so both boxes of a row are enabled or
  // disabled together.
  bind(C::X, m_x.row), bind(C::Y, m_y.row), bind(C::Z, m_z.row), bind(C::AbsoluteHeight, m_absolute),
      bind(C::HeightLock, m_lock);

  // Facing.
  auto* facing = new QGroupBox(msg("FACING"), this);
  auto* ff = new QHBoxLayout(facing);
  m_heading = intBox(facing);
  m_pitch = intBox(facing);
  m_roll = intBox(facing);
  m_heading->setObjectName(QStringLiteral("heading"));
  // Pairs each label with its box. The stretch factor 1 shares spare width among the boxes. Only
  // heading gets an object name.
  for (auto [label, box] : {std::pair{msg("HEADING"), m_heading}, {msg("PITCH"), m_pitch}, {msg("ROLL"), m_roll}}) {
    ff->addWidget(new QLabel(label, facing));
    ff->addWidget(box, 1);
  }
  left->addWidget(facing);
  bind(C::Heading, m_heading), bind(C::Pitch, m_pitch), bind(C::Roll, m_roll);

  // Remove if.
  auto* remove = new QGroupBox(msg("REMOVE_IF"), this);
  auto* rg = new QGridLayout(remove);
  m_less = new QCheckBox(msg("LESS_THAN"), remove);
  m_lessCount = intBox(remove);
  m_more = new QCheckBox(msg("MORE_THAN"), remove);
  m_moreCount = intBox(remove);
  m_multi = new QCheckBox(msg("MULTIPLAYER"), remove);
  // Rows 0 and 1 each hold a check box, its count box and a players label. Row 2 holds the
  // multiplayer box across all three columns.
  rg->addWidget(m_less, 0, 0), rg->addWidget(m_lessCount, 0, 1), rg->addWidget(new QLabel(msg("PLAYERS"), remove), 0, 2);
  rg->addWidget(m_more, 1, 0), rg->addWidget(m_moreCount, 1, 1), rg->addWidget(new QLabel(msg("PLAYERS"), remove), 1, 2);
  rg->addWidget(m_multi, 2, 0, 1, 3);
  left->addWidget(remove);
  left->addStretch(1);
  // The check box and the count of each condition are bound to the same id, so they are always
  // usable together.
  bind(C::LessThan, m_less), bind(C::LessThan, m_lessCount), bind(C::MoreThan, m_more), bind(C::MoreThan, m_moreCount),
      bind(C::Multiplayer, m_multi);

  // AI variables.
  auto* ai = new QGroupBox(msg("AI_VARIABLES"), this);
  auto* af = new QFormLayout(ai);
  m_aiFile = new QComboBox(ai);
  m_aiFile->setObjectName(QStringLiteral("aiTextFile"));
  fillCombo(m_aiFile, model.aiTextFileEntries());
  af->addRow(QStringLiteral("AI Text File"), m_aiFile);
  m_group = new QComboBox(ai);
  m_group->setObjectName(QStringLiteral("group"));
  fillCombo(m_group, model.groupEntries());
  af->addRow(msg("GROUP"), m_group);
  m_team = new QComboBox(ai);
  m_team->setObjectName(QStringLiteral("team"));
  fillCombo(m_team, model.teamEntries());
  af->addRow(msg("TEAM"), m_team);
  m_alert = new QComboBox(ai);
  fillCombo(m_alert, model.alertEntries());
  af->addRow(QStringLiteral("Alert State"), m_alert);
  // These real-valued fields take two decimals within the int range.
  m_acc1 = wideBox(ai, INT_MIN, INT_MAX, 2);
  m_acc2 = wideBox(ai, INT_MIN, INT_MAX, 2);
  af->addRow(msg("WEAPON_ACCURACY1"), m_acc1);
  af->addRow(msg("WEAPON_ACCURACY2"), m_acc2);
  m_advTimer = wideBox(ai, INT_MIN, INT_MAX, 2);
  af->addRow(msg("ADVTEXT"), m_advTimer);
  m_moveTimer = wideBox(ai, INT_MIN, INT_MAX, 2);
  af->addRow(QStringLiteral("Spawns / WP Pause"), m_moveTimer);
  m_maxAttack = intBox(ai);
  af->addRow(msg("MAXATTACKDIST"), m_maxAttack);
  m_maxDist = intBox(ai);
  af->addRow(msg("MAXDIST"), m_maxDist);
  m_minDist = intBox(ai);
  af->addRow(msg("MINDIST"), m_minDist);
  m_critical = new QCheckBox(msg("MISSION_CRITICAL_ITEM"), ai);
  af->addRow(m_critical);
  m_name = intBox(ai);
  af->addRow(msg("NAME"), m_name);
  // -128..127 limits the budget to the signed 8-bit range.
  m_budget = intBox(ai, -128, 127);
  af->addRow(msg("BUDGET"), m_budget);
  middle->addWidget(ai);
  bind(C::AiTextFile, m_aiFile), bind(C::Group, m_group), bind(C::Team, m_team), bind(C::AlertState, m_alert),
      bind(C::Accuracy1, m_acc1), bind(C::Accuracy2, m_acc2), bind(C::AdvanceTimer, m_advTimer),
      bind(C::MoveTimer, m_moveTimer), bind(C::MaxAttackDistance, m_maxAttack), bind(C::MaxDistance, m_maxDist),
      bind(C::MinDistance, m_minDist), bind(C::MissionCritical, m_critical), bind(C::NameIndex, m_name),
      bind(C::Budget, m_budget);

  // Waypoints.
  auto* wp = new QGroupBox(msg("WAYPOINTS"), this);
  auto* wf = new QFormLayout(wp);
  m_list = new QComboBox(wp);
  m_list->setObjectName(QStringLiteral("list"));
  fillCombo(m_list, model.listEntries());
  wf->addRow(msg("LIST"), m_list);
  m_number = intBox(wp);
  m_number->setObjectName(QStringLiteral("number"));
  wf->addRow(msg("NUMBER"), m_number);
  m_distance = intBox(wp);
  wf->addRow(msg("DISTANCE"), m_distance);
  m_wpName = new QComboBox(wp);
  fillCombo(m_wpName, model.waypointNameEntries());
  wf->addRow(msg("NAME"), m_wpName);
  m_advance = new QComboBox(wp);
  fillCombo(m_advance, model.advanceTriggerEntries());
  wf->addRow(msg("WP_ADVANCEMENT_EVENT"), m_advance);
  m_nav = new QCheckBox(msg("NAVIGATION_WAYPT"), wp);
  wf->addRow(m_nav);
  middle->addWidget(wp);
  middle->addStretch(1);
  bind(C::List, m_list), bind(C::Number, m_number), bind(C::Distance, m_distance), bind(C::WaypointName, m_wpName),
      bind(C::AdvanceTrigger, m_advance), bind(C::NavigationWaypoint, m_nav);

  // AI attributes.
  m_attributeGroup = new QGroupBox(msg("AI_ATTRIBUTES"), this);
  auto* ag = new QVBoxLayout(m_attributeGroup);
  // names[i] labels bit i, and the loop reads one name per attribute bit.
  const QString names[] = {msg("BLIND"), msg("GUARDING"), QStringLiteral("Berserk"), QStringLiteral("Flying Organic"),
                           QStringLiteral("Coward"), QStringLiteral("Hovering"), QStringLiteral("Advanced Ammo"),
                           msg("INDESTRUCTABLE"), msg("REFLECTIVE"), QStringLiteral("No Shadow")};
  for (std::size_t i = 0; i < m_attributes.size(); ++i) {
    m_attributes[i] = new QCheckBox(names[i], m_attributeGroup);
    ag->addWidget(m_attributes[i]);
    // This depends on the control ids of the attribute bits following Blind one by one, in
    // kAttributeBits order.
    bind(static_cast<C>(static_cast<int>(C::Blind) + static_cast<int>(i)), m_attributes[i]);
  }
  right->addWidget(m_attributeGroup);

  // Effect name (teleport targets).
  m_effectGroup = new QGroupBox(msg("PENAME"), this);
  auto* eg = new QVBoxLayout(m_effectGroup);
  m_effect = new QComboBox(m_effectGroup);
  fillCombo(m_effect, model.effectEntries());
  eg->addWidget(m_effect);
  right->addWidget(m_effectGroup);
  bind(C::Effect, m_effect);

  // Shine box (height and elevation), or the length of a ruler.
  m_shineGroup = new QGroupBox(msg("SHINEBOX"), this);
  auto* sf = new QFormLayout(m_shineGroup);
  m_shineHeight.make(m_shineGroup, "shineHeight");
  m_shineElevation.make(m_shineGroup, "shineElevation");
  m_length.make(m_shineGroup, "length");
  m_heightLabel = new QLabel(msg("HEIGHT"), m_shineGroup);
  m_elevationLabel = new QLabel(msg("ELEVATION"), m_shineGroup);
  m_lengthLabel = new QLabel(msg("LENGTH"), m_shineGroup);
  sf->addRow(m_heightLabel, m_shineHeight.row);
  sf->addRow(m_elevationLabel, m_shineElevation.row);
  sf->addRow(m_lengthLabel, m_length.row);
  right->addWidget(m_shineGroup);
  // ShineBox is bound to both of its rows.
  bind(C::ShineBox, m_shineHeight.row), bind(C::ShineBox, m_shineElevation.row), bind(C::Length, m_length.row);

  // Area-trigger effects.
  m_areaGroup = new QGroupBox(QStringLiteral("Area Effects"), this);
  auto* ar = new QGridLayout(m_areaGroup);
  // The names cover every slot. lows and highs are read only for the numeric slots: the first two
  // take the signed int range and the others 0..4294967295.
  const char* effectNames[] = {"Health Rate", "Mana Rate", "Music", "Music (second)", "Reverb", "Mission Link"};
  const double lows[] = {INT_MIN, INT_MIN, 0, 0, 0};
  const double highs[] = {INT_MAX, INT_MAX, 4294967295.0, 4294967295.0, 4294967295.0};
  for (int s = 0; s < dialogs::kAreaEffectSlots; ++s) {
    auto* box = new QCheckBox(QString::fromLatin1(effectNames[s]), m_areaGroup);
    m_effectOn[static_cast<std::size_t>(s)] = box;
    ar->addWidget(box, s, 0);
    QWidget* value = nullptr;
    // The mission-link slot takes text of up to 8 characters instead of a number.
    if (s == dialogs::kMissionLink) {
      m_missionLink = new QLineEdit(m_areaGroup);
      m_missionLink->setMaxLength(8);
      value = m_missionLink;
    } else {
      auto* v = wideBox(m_areaGroup, lows[s], highs[s]);
      v->setObjectName(QStringLiteral("effect%1").arg(s));
      m_effectValue[static_cast<std::size_t>(s)] = v;
      value = v;
    }
    ar->addWidget(value, s, 1);
    // Each box enables its own value at once.
    connect(box, &QCheckBox::toggled, value, &QWidget::setEnabled);
  }
  right->addWidget(m_areaGroup);
  right->addStretch(1);

  // Added to top after the column row, so the buttons sit beneath all three columns.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  top->addWidget(buttons);

  // store runs first, so edits made so far survive the model's type choice. Only when chooseType
  // returns true are all widgets reloaded and the rules reapplied, because a new type can change
  // which controls are usable. Otherwise the widgets keep what they show.
  connect(m_typeButton, &QPushButton::clicked, this, [this] {
    store();
    if (m_model.chooseType()) {
      load();
      applyRules();
    }
  });
  // store runs first, then the model applies the new setting. Only z and shine elevation are
  // reloaded from the model afterwards; every other widget keeps its value.
  connect(m_absolute, &QCheckBox::toggled, this, [this](bool on) {
    store();
    m_model.setAbsoluteHeight(on);
    m_z.load(m_model.fields().z);
    m_shineElevation.load(m_model.fields().shineElevation);
  });
  // The order is required: store, then the model's ok, then close, so ok sees what is on screen.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    store();
    m_model.ok();
    accept();
  });
  // Cancel calls the model's cancel without storing, so edits on screen are not written to the
  // fields.
  connect(buttons, &QDialogButtonBox::rejected, this, [this] {
    m_model.cancel();
    reject();
  });
  // Fill the widgets before applyRules, which ends by fitting the dialog to the groups now
  // visible.
  load();
  applyRules();
}

void ItemAttributesWidget::load() {
  const dialogs::AttributeFields& f = m_model.fields();
  m_type->setText(qs(m_model.typeText()));
  m_ssn->setText(qs(m_model.ssnText()));
  m_graphic->setText(qs(m_model.graphicText()));
  m_typeButton->setText(qs(m_model.typeButtonText()));
  // Model indexes are used directly as combo indexes, following the fill order set by fillCombo.
  m_layer->setCurrentIndex(f.layer);
  m_lfp->setValue(static_cast<double>(f.lfpGroup));
  m_nextSsn->setValue(static_cast<double>(f.nextSsn));
  m_spin->setCurrentIndex(f.spinColour);
  m_x.load(f.x), m_y.load(f.y), m_z.load(f.z);
  {
    // Blocks toggled so that showing the stored value does not run the absolute-height handler.
    // That handler would store and call setAbsoluteHeight, converting z again.
    const QSignalBlocker block(m_absolute);
    m_absolute->setChecked(f.absoluteHeight);
  }
  m_lock->setChecked(f.heightLock);
  m_heading->setValue(f.heading), m_pitch->setValue(f.pitch), m_roll->setValue(f.roll);
  m_less->setChecked(f.lessThan), m_more->setChecked(f.moreThan), m_multi->setChecked(f.multiplayer);
  m_lessCount->setValue(f.lessCount), m_moreCount->setValue(f.moreCount);
  m_aiFile->setCurrentIndex(f.aiTextFile);
  m_group->setCurrentIndex(f.group), m_team->setCurrentIndex(f.team), m_alert->setCurrentIndex(f.alertState);
  m_acc1->setValue(f.accuracy1), m_acc2->setValue(f.accuracy2);
  m_advTimer->setValue(f.advanceTimer), m_moveTimer->setValue(f.moveTimer);
  m_maxAttack->setValue(f.maxAttackDistance), m_maxDist->setValue(f.maxDistance), m_minDist->setValue(f.minDistance);
  m_critical->setChecked(f.missionCritical);
  m_name->setValue(f.nameIndex), m_budget->setValue(f.budget);
  m_list->setCurrentIndex(f.list), m_number->setValue(f.number), m_distance->setValue(f.distance);
  // A stored name beyond the offered ones shows none and stays as stored.
  m_wpName->setCurrentIndex(f.waypointName < m_wpName->count() ? f.waypointName : -1);
  m_advance->setCurrentIndex(f.advanceTrigger);
  m_nav->setChecked(f.navigationWaypoint);
  for (std::size_t i = 0; i < m_attributes.size(); ++i) m_attributes[i]->setChecked(f.attributes[i]);
  m_effect->setCurrentIndex(f.effect);
  m_shineHeight.load(f.shineHeight), m_shineElevation.load(f.shineElevation), m_length.load(f.length);
  // Sets each slot's tick. Numeric slots also get their value and an enabled state taken from the
  // tick, because setChecked emits toggled only when the state actually changes.
  for (std::size_t s = 0; s < m_effectOn.size(); ++s) {
    m_effectOn[s]->setChecked(f.effectOn[s]);
    if (s < m_effectValue.size()) {
      m_effectValue[s]->setValue(static_cast<double>(f.effectValue[s]));
      m_effectValue[s]->setEnabled(f.effectOn[s]);
    }
  }
  // The mission-link edit follows its slot's tick in the same way.
  m_missionLink->setText(qs(f.missionLink));
  m_missionLink->setEnabled(f.effectOn[dialogs::kMissionLink]);
}

void ItemAttributesWidget::store() {
  dialogs::AttributeFields& f = m_model.fields();
  f.layer = m_layer->currentIndex();
  // The truncation back to an integer is exact, because the box shows no decimals.
  f.lfpGroup = static_cast<std::int64_t>(m_lfp->value());
  f.nextSsn = static_cast<std::int64_t>(m_nextSsn->value());
  f.spinColour = m_spin->currentIndex();
  f.x = m_x.value(), f.y = m_y.value(), f.z = m_z.value();
  f.heightLock = m_lock->isChecked();
  f.heading = m_heading->value(), f.pitch = m_pitch->value(), f.roll = m_roll->value();
  f.lessThan = m_less->isChecked(), f.moreThan = m_more->isChecked(), f.multiplayer = m_multi->isChecked();
  f.lessCount = m_lessCount->value(), f.moreCount = m_moreCount->value();
  f.aiTextFile = m_aiFile->currentIndex();
  f.group = m_group->currentIndex(), f.team = m_team->currentIndex(), f.alertState = m_alert->currentIndex();
  f.accuracy1 = m_acc1->value(), f.accuracy2 = m_acc2->value();
  f.advanceTimer = m_advTimer->value(), f.moveTimer = m_moveTimer->value();
  f.maxAttackDistance = m_maxAttack->value(), f.maxDistance = m_maxDist->value(), f.minDistance = m_minDist->value();
  f.missionCritical = m_critical->isChecked();
  f.nameIndex = m_name->value(), f.budget = m_budget->value();
  f.list = m_list->currentIndex(), f.number = m_number->value(), f.distance = m_distance->value();
  // A blank choice (-1) keeps the stored name, matching load's rule for names beyond the list.
  if (m_wpName->currentIndex() >= 0) f.waypointName = m_wpName->currentIndex();
  f.advanceTrigger = m_advance->currentIndex();
  f.navigationWaypoint = m_nav->isChecked();
  for (std::size_t i = 0; i < m_attributes.size(); ++i) f.attributes[i] = m_attributes[i]->isChecked();
  f.effect = m_effect->currentIndex();
  f.shineHeight = m_shineHeight.value(), f.shineElevation = m_shineElevation.value(), f.length = m_length.value();
  // Every slot stores its tick, but only the numeric slots store a value. The mission link is
  // stored as UTF-8 text below.
  for (std::size_t s = 0; s < m_effectOn.size(); ++s) {
    f.effectOn[s] = m_effectOn[s]->isChecked();
    if (s < m_effectValue.size()) f.effectValue[s] = static_cast<std::int64_t>(m_effectValue[s]->value());
  }
  f.missionLink = m_missionLink->text().toStdString();
}

void ItemAttributesWidget::applyRules() {
  // Every bound widget follows usable(). A widget bound twice under one id gets the same answer
  // both times.
  for (auto& [control, widget] : m_controls) widget->setEnabled(m_model.usable(control));
  m_attributeGroup->setVisible(m_model.attributesShown());
  m_effectGroup->setVisible(m_model.shown(C::Effect));
  const bool shine = m_model.shown(C::ShineBox), length = m_model.shown(C::Length);
  // The shared group is visible if either part is shown. The title prefers SHINEBOX: with shine
  // false and length true, it reads LENGTH and shows only the length row.
  m_shineGroup->setVisible(shine || length);
  m_shineGroup->setTitle(shine ? msg("SHINEBOX") : msg("LENGTH"));
  for (QWidget* w : {m_shineHeight.row, m_shineElevation.row, m_heightLabel, m_elevationLabel}) w->setVisible(shine);
  for (QWidget* w : {m_length.row, m_lengthLabel}) w->setVisible(length);
  // The area group is shown and enabled separately, so it can be visible yet greyed out.
  m_areaGroup->setVisible(m_model.shown(C::AreaEffects));
  m_areaGroup->setEnabled(m_model.usable(C::AreaEffects));
  // Resizes the dialog to fit the groups that are now visible.
  adjustSize();
}

// --- Map Colours ---

class MapColoursWidget : public QDialog {
 public:
  // Builds one row per colour in display order, connects each row's edits to the model, then shows
  // every row from the model.
  MapColoursWidget(dialogs::MapColoursDialog& model, QWidget* parent);

 private:
  // Writes row n's tick and channels from the model under the guard flag, sets which of the row's
  // controls are enabled, and repaints the swatch.
  void showRow(int n);
  // Paints row n's swatch in the colour the model reports for that row.
  void paintSwatch(int n);

  dialogs::MapColoursDialog& m_model;
  // The controls of one colour row: a tick, a swatch, three channel boxes and a pick button.
  struct Row {
    QCheckBox* tick = nullptr;
    QLabel* swatch = nullptr;
    std::array<QSpinBox*, 3> channels{};
    QPushButton* pick = nullptr;
  };
  // Indexed by row number n, not by display order.
  std::array<Row, dialogs::kColourRows> m_rows;
  QCheckBox* m_sameAsFog = nullptr;
  // True only while showRow writes into the controls, so the change handlers skip those writes.
  bool m_showing = false;
};

MapColoursWidget::MapColoursWidget(dialogs::MapColoursDialog& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
  setObjectName(QStringLiteral("MAPCOLOURS"));
  setWindowTitle(QStringLiteral("Map Colours"));
  auto* top = new QVBoxLayout(this);
  auto* intro = new QLabel(QStringLiteral("Tick a colour to use it for this map instead of the day/night colour. "
                                          "Pick the colour players should see."),
                           this);
  intro->setWordWrap(true);
  top->addWidget(intro);
  auto* grid = new QGridLayout;
  top->addLayout(grid);
  const char* titles[] = {"Red", "Green", "Blue"};
  // The channel headings go in row 0, columns 2 to 4, above the channel boxes.
  for (int c = 0; c < 3; ++c) grid->addWidget(new QLabel(QString::fromLatin1(titles[c]), this), 0, 2 + c);
  int line = 1;
  // Rows are laid out in kColourRowOrder. line counts grid lines separately, because the extra fog
  // box adds a line.
  for (int n : dialogs::kColourRowOrder) {
    Row& r = m_rows[static_cast<std::size_t>(n)];
    r.tick = new QCheckBox(qs(dialogs::MapColoursDialog::rowLabel(n)), this);
    r.tick->setObjectName(QStringLiteral("tick%1").arg(n));
    r.swatch = new QLabel(this);
    r.swatch->setFixedSize(40, 20);
    r.swatch->setAutoFillBackground(true);
    r.swatch->setFrameShape(QFrame::Box);
    grid->addWidget(r.tick, line, 0);
    grid->addWidget(r.swatch, line, 1);
    for (int c = 0; c < 3; ++c) {
      r.channels[static_cast<std::size_t>(c)] = intBox(this, 0, 255);
      r.channels[static_cast<std::size_t>(c)]->setObjectName(QStringLiteral("row%1_%2").arg(n).arg(c));
      grid->addWidget(r.channels[static_cast<std::size_t>(c)], line, 2 + c);
      // A typed value goes to the model and the swatch is repainted. A change to the fog row also
      // refreshes the horizon row, which can follow the fog row through the same-as-fog option.
      connect(r.channels[static_cast<std::size_t>(c)], &QSpinBox::valueChanged, this, [this, n, c](int v) {
        if (m_showing) return; // the dialog's own changes are no typed change
        m_model.setChannel(n, c, v);
        paintSwatch(n);
        if (n == dialogs::kFogRow) showRow(tools::kHorizonColour);
      });
    }
    r.pick = new QPushButton(QStringLiteral("Pick..."), this);
    grid->addWidget(r.pick, line, 5);
    // A user toggle updates the model; toggles made by showRow are skipped. Fog-row changes
    // refresh the horizon row.
    connect(r.tick, &QCheckBox::toggled, this, [this, n](bool on) {
      if (m_showing) return;
      m_model.setTicked(n, on);
      if (n == dialogs::kFogRow) showRow(tools::kHorizonColour);
    });
    connect(r.pick, &QPushButton::clicked, this, [this, n] {
      // QColor built from a QRgb is opaque, so the colour picker starts from the row's current
      // swatch.
      const QColor initial(static_cast<QRgb>(m_model.swatch(n)));
      const QColor chosen = QColorDialog::getColor(initial, this, QStringLiteral("Map Colours"));
      if (!chosen.isValid()) return; // cancelled: the row stays
      // The mask keeps only the RGB bits. For example, 0xFF336699 becomes 0x336699. The whole row
      // is then redrawn from the model.
      m_model.pick(n, static_cast<std::uint32_t>(chosen.rgb()) & 0xFFFFFFu);
      showRow(n);
      if (n == dialogs::kFogRow) showRow(tools::kHorizonColour);
    });
    ++line;
    // The same-as-fog box goes on the line right after the horizon row and spans all six columns.
    if (n == tools::kHorizonColour) {
      m_sameAsFog = new QCheckBox(QStringLiteral("Horizon same as fog (recommended: they match in the distance)"), this);
      m_sameAsFog->setObjectName(QStringLiteral("sameAsFog"));
      m_sameAsFog->setChecked(model.horizonSameAsFog());
      grid->addWidget(m_sameAsFog, line++, 0, 1, 6);
      // This handler does not check the guard flag, because showRow never changes this box.
      connect(m_sameAsFog, &QCheckBox::toggled, this, [this](bool on) {
        m_model.setHorizonSameAsFog(on);
        showRow(tools::kHorizonColour);
      });
    }
  }
  auto* note = new QLabel(
      QStringLiteral("The game draws fog and horizon at double strength, so they are stored halved. The fog colour is "
                     "the General Information fog colour and is stored when that dialog's OK is pressed. The other "
                     "colours take effect in the game only with the game extension installed; without it the map "
                     "keeps its normal colours. Ostara actions can still change them during a match."),
      this);
  note->setWordWrap(true);
  top->addWidget(note);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  top->addWidget(buttons);
  // OK calls the model's ok. Cancel only closes, without telling the model.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    m_model.ok();
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Fills every row from the model. Until this runs, the channel boxes still show their initial
  // zero.
  for (int n = 0; n < dialogs::kColourRows; ++n) showRow(n);
}

// The swatch colour comes from the model's swatch(), not from the channel boxes, so the two can
// differ.
void MapColoursWidget::showRow(int n) {
  Row& r = m_rows[static_cast<std::size_t>(n)];
  const dialogs::ColourRow& row = m_model.row(n);
  // The guard flag is set only around the writes that emit signals.
  m_showing = true;
  r.tick->setChecked(row.ticked);
  for (std::size_t c = 0; c < 3; ++c) r.channels[c]->setValue(row.rgb[c]);
  m_showing = false;
  // Enabling and painting emit no change signals that the row handlers listen to, so they run
  // after the guard is cleared.
  const bool enabled = m_model.rowEnabled(n);
  r.tick->setEnabled(enabled);
  r.pick->setEnabled(enabled);
  for (QSpinBox* b : r.channels) b->setEnabled(enabled);
  paintSwatch(n);
}

void MapColoursWidget::paintSwatch(int n) {
  QLabel* swatch = m_rows[static_cast<std::size_t>(n)].swatch;
  // The label fills its background with the Window role because the constructor turned on
  // autoFillBackground.
  QPalette p = swatch->palette();
  p.setColor(QPalette::Window, QColor(static_cast<QRgb>(m_model.swatch(n))));
  swatch->setPalette(p);
}

// --- General Information ---

class GeneralInfoWidget : public QDialog {
 public:
  // Builds all groups, adds a map-colours button when the model offers one, connects OK and
  // Cancel, and loads the fields.
  GeneralInfoWidget(dialogs::GeneralInfoDialog& model, QWidget* parent);

 private:
  // Copies the model's fields into the widgets.
  void load();
  // Copies the widgets back into the model's fields.
  void store();

  dialogs::GeneralInfoDialog& m_model;
  QLineEdit *m_name = nullptr, *m_designer = nullptr;
  QComboBox *m_terrain = nullptr, *m_tile = nullptr, *m_class = nullptr, *m_gameType = nullptr, *m_saves = nullptr,
            *m_environment = nullptr, *m_startTime = nullptr, *m_climate = nullptr, *m_weather = nullptr;
  QCheckBox *m_respawn = nullptr, *m_water = nullptr, *m_fogLevelOn = nullptr, *m_fogColourOn = nullptr,
            *m_night = nullptr, *m_nvg = nullptr, *m_weatherOn = nullptr, *m_rotate = nullptr;
  QSlider* m_zoom = nullptr;
  // One entry per win or lose condition row, in row order.
  std::array<QCheckBox*, dialogs::kConditionRows> m_winCritical{}, m_loseCritical{};
  std::array<QComboBox*, dialogs::kConditionRows> m_winCondition{}, m_loseCondition{};
  std::array<QDoubleSpinBox*, dialogs::kConditionRows> m_winScore{}, m_loseScore{};
  // Health, mana, music and reverb, in that order.
  std::array<QDoubleSpinBox*, 4> m_effects{};
  QDoubleSpinBox *m_bonus = nullptr, *m_murk = nullptr, *m_minutes = nullptr, *m_windSpeed = nullptr,
                 *m_windDirection = nullptr;
  QSpinBox *m_waterLevel = nullptr, *m_fogLevel = nullptr;
  std::array<QSpinBox*, 3> m_waterColour{}, m_fogColour{};
};

GeneralInfoWidget::GeneralInfoWidget(dialogs::GeneralInfoDialog& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
  setObjectName(QStringLiteral("GENERALINFO"));
  setWindowTitle(qs(model.title()));
  auto* top = new QVBoxLayout(this);
  auto [left, middle, right] = threeColumns(top);

  auto* mission = new QGroupBox(this);
  auto* mf = new QFormLayout(mission);
  m_name = new QLineEdit(mission);
  m_name->setObjectName(QStringLiteral("missionName"));
  // Name and designer are limited to 77 characters each.
  m_name->setMaxLength(77);
  m_designer = new QLineEdit(mission);
  m_designer->setMaxLength(77);
  // Sets the minimum width to about 28 average characters, so long names stay readable.
  m_name->setMinimumWidth(m_name->fontMetrics().averageCharWidth() * 28);
  mf->addRow(msg("MISSION_NAME"), m_name);
  mf->addRow(msg("MISSION_DESIGNER"), m_designer);
  m_terrain = new QComboBox(mission);
  m_terrain->setObjectName(QStringLiteral("terrain"));
  fillNames(m_terrain, model.terrainEntries());
  mf->addRow(msg("MISSION_TERRAIN"), m_terrain);
  m_tile = new QComboBox(mission);
  fillNames(m_tile, model.tilePictureEntries());
  mf->addRow(msg("MISSION_TTILE"), m_tile);
  m_class = new QComboBox(mission);
  fillNames(m_class, model.playerClassEntries());
  mf->addRow(msg("CLASS"), m_class);
  left->addWidget(mission);

  auto* types = new QGroupBox(msg("MAP_TYPES"), this);
  auto* tf = new QVBoxLayout(types);
  m_gameType = new QComboBox(types);
  m_gameType->setObjectName(QStringLiteral("gameType"));
  fillNames(m_gameType, model.gameTypeEntries());
  tf->addWidget(m_gameType);
  m_respawn = new QCheckBox(QStringLiteral("Single Player Respawn"), types);
  tf->addWidget(m_respawn);
  left->addWidget(types);

  auto* spin = new QGroupBox(msg("MAP_ZOOM"), this);
  auto* sf = new QHBoxLayout(spin);
  m_zoom = new QSlider(Qt::Horizontal, spin);
  // The zoom is an integer from 0 to kZoomSteps, with a tick mark every 10 steps.
  m_zoom->setRange(0, dialogs::kZoomSteps);
  m_zoom->setTickInterval(10);
  m_zoom->setTickPosition(QSlider::TicksBelow);
  sf->addWidget(new QLabel(msg("MIN"), spin));
  sf->addWidget(m_zoom, 1);
  sf->addWidget(new QLabel(msg("MAX"), spin));
  left->addWidget(spin);

  auto* misc = new QGroupBox(this);
  auto* xf = new QFormLayout(misc);
  m_saves = new QComboBox(misc);
  // Item i reads "i", so the current index is the number of saves itself.
  for (int i = 0; i < dialogs::kMaxSavesEntries; ++i) m_saves->addItem(QString::number(i));
  xf->addRow(msg("MAX_SAVES"), m_saves);
  m_bonus = wideBox(misc, 0, 4294967295.0);
  xf->addRow(msg("BONUS_EXPIRATION"), m_bonus);
  left->addWidget(misc);

  auto* effects = new QGroupBox(QStringLiteral("Global Effects"), this);
  auto* ef = new QFormLayout(effects);
  const char* effectNames[] = {"Health", "Mana", "Music", "Reverb"};
  for (std::size_t i = 0; i < 4; ++i) {
    // Health and mana take the signed int range. Music and reverb take 0..4294967295.
    m_effects[i] = i < 2 ? wideBox(effects, INT_MIN, INT_MAX) : wideBox(effects, 0, 4294967295.0);
    ef->addRow(QString::fromLatin1(effectNames[i]), m_effects[i]);
  }
  left->addWidget(effects);
  left->addStretch(1);

  // Builds the win or lose group, choosing the matching member arrays by reference. Row 0 holds
  // the headings and condition r sits on grid row r + 1. It captures the model by reference, so it
  // is called only while the constructor runs.
  auto conditions = [this, &model](const QString& title, bool win) {
    auto* group = new QGroupBox(title, this);
    auto* g = new QGridLayout(group);
    g->addWidget(new QLabel(msg("CRITICAL"), group), 0, 0);
    g->addWidget(new QLabel(msg("SCORE"), group), 0, 2);
    auto& critical = win ? m_winCritical : m_loseCritical;
    auto& condition = win ? m_winCondition : m_loseCondition;
    auto& score = win ? m_winScore : m_loseScore;
    for (std::size_t r = 0; r < dialogs::kConditionRows; ++r) {
      critical[r] = new QCheckBox(group);
      condition[r] = new QComboBox(group);
      // Object names such as "win0" or "lose2".
      condition[r]->setObjectName(QStringLiteral("%1%2").arg(win ? QStringLiteral("win") : QStringLiteral("lose")).arg(r));
      fillNames(condition[r], win ? model.winConditionEntries() : model.loseConditionEntries());
      condition[r]->setMinimumContentsLength(18);
      condition[r]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
      // Scores are limited to 0..65535.
      score[r] = wideBox(group, 0, 65535);
      g->addWidget(critical[r], static_cast<int>(r) + 1, 0);
      g->addWidget(condition[r], static_cast<int>(r) + 1, 1);
      g->addWidget(score[r], static_cast<int>(r) + 1, 2);
    }
    return group;
  };
  middle->addWidget(conditions(msg("WIN_CONDITION"), true));
  middle->addWidget(conditions(msg("LOSE_CONDITION"), false));
  middle->addStretch(1);

  auto* overrides = new QGroupBox(msg("TERRAIN_OVERRIDES"), this);
  auto* of = new QFormLayout(overrides);
  // Three full-range int boxes named name0 to name2, placed in one row without margins.
  auto colourRow = [overrides](std::array<QSpinBox*, 3>& boxes, const QString& name) {
    auto* w = new QWidget(overrides);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    for (std::size_t c = 0; c < 3; ++c) {
      boxes[c] = intBox(w);
      boxes[c]->setObjectName(name + QString::number(c));
      h->addWidget(boxes[c]);
    }
    return w;
  };
  m_water = new QCheckBox(msg("WATER_LEVEL"), overrides);
  m_waterLevel = intBox(overrides);
  of->addRow(m_water, m_waterLevel);
  of->addRow(msg("WATER_COLOR"), colourRow(m_waterColour, QStringLiteral("water")));
  m_murk = wideBox(overrides, 0, 4294967295.0);
  of->addRow(msg("MURK_PERCENT"), m_murk);
  m_fogLevelOn = new QCheckBox(msg("FOG_LEVEL"), overrides);
  m_fogLevel = intBox(overrides);
  m_fogLevel->setObjectName(QStringLiteral("fogLevel"));
  of->addRow(m_fogLevelOn, m_fogLevel);
  // The label shows a 0-127 range only when the model has map colours.
  m_fogColourOn = new QCheckBox(model.hasMapColours() ? QStringLiteral("Fog Color (0-127)") : QStringLiteral("Fog Color"),
                                overrides);
  m_fogColourOn->setObjectName(QStringLiteral("fogColourOn"));
  of->addRow(m_fogColourOn, colourRow(m_fogColour, QStringLiteral("fog")));
  m_environment = new QComboBox(overrides);
  fillNames(m_environment, model.environmentEntries());
  of->addRow(msg("SUN"), m_environment);
  m_startTime = new QComboBox(overrides);
  for (int e = 0; e < dialogs::kStartTimes; ++e) m_startTime->addItem(qs(dialogs::GeneralInfoDialog::startTimeText(e)));
  of->addRow(msg("START_TIME"), m_startTime);
  m_minutes = wideBox(overrides, 0, 4294967295.0);
  of->addRow(msg("MINUTES_PER_DAY"), m_minutes);
  m_night = new QCheckBox(QStringLiteral("Night Mission (sounds + AI)"), overrides);
  of->addRow(m_night);
  m_nvg = new QCheckBox(msg("NVG_START_ON"), overrides);
  of->addRow(m_nvg);
  m_climate = new QComboBox(overrides);
  fillNames(m_climate, model.climateEntries());
  of->addRow(msg("CLIMATE"), m_climate);
  m_windSpeed = wideBox(overrides, 0, 4294967295.0);
  m_windDirection = wideBox(overrides, 0, 4294967295.0);
  of->addRow(msg("SPEED_KPH"), m_windSpeed);
  of->addRow(msg("DIRECTION"), m_windDirection);
  m_weatherOn = new QCheckBox(msg("WEATHER"), overrides);
  m_weather = new QComboBox(overrides);
  fillNames(m_weather, model.weatherEntries());
  of->addRow(m_weatherOn, m_weather);
  m_rotate = new QCheckBox(msg("ROTATE180"), overrides);
  of->addRow(m_rotate);
  right->addWidget(overrides);
  right->addStretch(1);

  // The map-colours button appears only when the model has map colours.
  if (model.hasMapColours()) {
    auto* strip = new QHBoxLayout;
    auto* colours = new QPushButton(QStringLiteral("Map Colours (fog, horizon, sun, sky...)..."), this);
    colours->setObjectName(QStringLiteral("mapColours"));
    strip->addWidget(colours);
    strip->addWidget(new QLabel(QStringLiteral("Set fog + horizon together in Map Colours (it halves the values for you)."),
                                this),
                     1);
    top->addLayout(strip);
    connect(colours, &QPushButton::clicked, this, [this] {
      // store runs first, so the nested dialog starts from what is on screen. The widgets are
      // reloaded only when it returns OK; on cancel they keep their values.
      store();
      if (m_model.openMapColours() == platform::kDialogOk) load();
    });
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  top->addWidget(buttons);
  // The order is required: store, then the model's ok, then close.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    store();
    m_model.ok();
    accept();
  });
  // Cancel closes without storing and without calling the model.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  load();
}

void GeneralInfoWidget::load() {
  const dialogs::GeneralFields& f = m_model.fields();
  m_name->setText(qs(f.name));
  m_designer->setText(qs(f.designer));
  m_terrain->setCurrentIndex(f.terrain);
  m_tile->setCurrentIndex(f.tilePicture);
  m_class->setCurrentIndex(f.playerClass);
  m_gameType->setCurrentIndex(f.gameType);
  m_respawn->setChecked(f.singlePlayerRespawn);
  m_zoom->setValue(f.zoom);
  for (std::size_t r = 0; r < dialogs::kConditionRows; ++r) {
    m_winCritical[r]->setChecked(f.winCritical[r]);
    m_loseCritical[r]->setChecked(f.loseCritical[r]);
    // A stored condition beyond the offered list shows no choice, and store leaves it unchanged.
    m_winCondition[r]->setCurrentIndex(f.winCondition[r] < m_winCondition[r]->count() ? f.winCondition[r] : -1);
    m_loseCondition[r]->setCurrentIndex(f.loseCondition[r] < m_loseCondition[r]->count() ? f.loseCondition[r] : -1);
    m_winScore[r]->setValue(static_cast<double>(f.winScore[r]));
    m_loseScore[r]->setValue(static_cast<double>(f.loseScore[r]));
  }
  for (std::size_t i = 0; i < 4; ++i) m_effects[i]->setValue(static_cast<double>(f.globalEffects[i]));
  // The saves index is the count itself, as the combo was filled with 0 upward.
  m_saves->setCurrentIndex(f.maxSaves);
  m_bonus->setValue(static_cast<double>(f.bonusExpiration));
  m_water->setChecked(f.waterOn);
  // These fields are cast to int, the type the spin boxes take.
  m_waterLevel->setValue(static_cast<int>(f.waterLevel));
  for (std::size_t c = 0; c < 3; ++c) {
    m_waterColour[c]->setValue(static_cast<int>(f.waterColour[c]));
    m_fogColour[c]->setValue(static_cast<int>(f.fogColour[c]));
  }
  // Wide fields go through double to fit the 0..4294967295 boxes.
  m_murk->setValue(static_cast<double>(f.murk));
  m_fogLevelOn->setChecked(f.fogLevelOn);
  m_fogLevel->setValue(static_cast<int>(f.fogLevel));
  m_fogColourOn->setChecked(f.fogColourOn);
  m_environment->setCurrentIndex(f.environment);
  m_startTime->setCurrentIndex(f.startTime);
  m_minutes->setValue(static_cast<double>(f.minutesPerDay));
  m_night->setChecked(f.night);
  m_nvg->setChecked(f.nightVision);
  m_climate->setCurrentIndex(f.climate);
  m_windSpeed->setValue(static_cast<double>(f.windSpeed));
  m_windDirection->setValue(static_cast<double>(f.windDirection));
  m_weatherOn->setChecked(f.weatherOn);
  m_weather->setCurrentIndex(f.weather);
  m_rotate->setChecked(f.rotate);
}

void GeneralInfoWidget::store() {
  dialogs::GeneralFields& f = m_model.fields();
  f.name = m_name->text().toStdString();
  f.designer = m_designer->text().toStdString();
  f.terrain = m_terrain->currentIndex();
  f.tilePicture = m_tile->currentIndex();
  f.playerClass = m_class->currentIndex();
  f.gameType = m_gameType->currentIndex();
  f.singlePlayerRespawn = m_respawn->isChecked();
  // The zoom slider position is stored as it stands, within 0..kZoomSteps.
  f.zoom = m_zoom->value();
  for (std::size_t r = 0; r < dialogs::kConditionRows; ++r) {
    f.winCritical[r] = m_winCritical[r]->isChecked();
    f.loseCritical[r] = m_loseCritical[r]->isChecked();
    // No choice keeps what is stored.
    if (m_winCondition[r]->currentIndex() >= 0) f.winCondition[r] = m_winCondition[r]->currentIndex();
    if (m_loseCondition[r]->currentIndex() >= 0) f.loseCondition[r] = m_loseCondition[r]->currentIndex();
    // Scores are truncated back to integers, which is exact because the boxes show no decimals.
    f.winScore[r] = static_cast<std::int64_t>(m_winScore[r]->value());
    f.loseScore[r] = static_cast<std::int64_t>(m_loseScore[r]->value());
  }
  for (std::size_t i = 0; i < 4; ++i) f.globalEffects[i] = static_cast<std::int64_t>(m_effects[i]->value());
  // The saves index equals the number of saves.
  f.maxSaves = m_saves->currentIndex();
  f.bonusExpiration = static_cast<std::int64_t>(m_bonus->value());
  f.waterOn = m_water->isChecked();
  f.waterLevel = m_waterLevel->value();
  for (std::size_t c = 0; c < 3; ++c) {
    f.waterColour[c] = m_waterColour[c]->value();
    f.fogColour[c] = m_fogColour[c]->value();
  }
  f.murk = static_cast<std::int64_t>(m_murk->value());
  f.fogLevelOn = m_fogLevelOn->isChecked();
  f.fogLevel = m_fogLevel->value();
  f.fogColourOn = m_fogColourOn->isChecked();
  f.environment = m_environment->currentIndex();
  f.startTime = m_startTime->currentIndex();
  f.minutesPerDay = static_cast<std::int64_t>(m_minutes->value());
  f.night = m_night->isChecked();
  f.nightVision = m_nvg->isChecked();
  f.climate = m_climate->currentIndex();
  f.windSpeed = static_cast<std::int64_t>(m_windSpeed->value());
  f.windDirection = static_cast<std::int64_t>(m_windDirection->value());
  f.weatherOn = m_weatherOn->isChecked();
  f.weather = m_weather->currentIndex();
  f.rotate = m_rotate->isChecked();
}

} // namespace

// Each function builds its window on the stack, runs it modally and returns the converted result;
// the window is destroyed when the function returns. The static_cast relies on each model
// registered under a resource being of the matching dialog type.
void registerAttributeDialogs(QtPlatform& platform) {
  platform.registerDialog(std::string(dialogs::ItemAttributesDialog::kResource),
                          [](platform::DialogModel& model, QWidget* parent) {
                            ItemAttributesWidget w(static_cast<dialogs::ItemAttributesDialog&>(model), parent);
                            return dialogCode(w.exec());
                          });
  platform.registerDialog(std::string(dialogs::GeneralInfoDialog::kResource),
                          [](platform::DialogModel& model, QWidget* parent) {
                            GeneralInfoWidget w(static_cast<dialogs::GeneralInfoDialog&>(model), parent);
                            return dialogCode(w.exec());
                          });
  platform.registerDialog(std::string(dialogs::MapColoursDialog::kResource),
                          [](platform::DialogModel& model, QWidget* parent) {
                            MapColoursWidget w(static_cast<dialogs::MapColoursDialog&>(model), parent);
                            return dialogCode(w.exec());
                          });
}

} // namespace kav::qt
