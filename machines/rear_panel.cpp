/*
 * Turns the current machine's board table and input records into rectangles, pictures and texts
 * per slot and port, then paints them and maps clicks back to pages. Data flows one way:
 * ApplyModel sets the model and the slot rectangles, LayoutOutputs and LayoutInputs place the
 * ports inside them, and DrawPanel and OnLButtonDown only read the result from slots_. Slot
 * rectangles therefore have to exist before ports are laid out, and resizeEvent repeats the same
 * order. RefreshOutputStates and RefreshInput change only the state of ports already placed and
 * repaint those areas.
 */
#include "machines/rear_panel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTransform>

#include "core/color.h"
#include "core/log.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "machines/machine_ids.h"
#include "ui/gdi_paint.h"
#include "ui/role_input.h"
#include "ui/role_output.h"

using namespace zeb::machines;
using zeb::Rect;

namespace {

// Socket pictures by connector.
constexpr unsigned kPngDp = 213, kPngDvi = 214, kPngHdmi = 215, kPngVga = 216, kPngBnc = 217;

// 0 means that the type has no single picture of its own; the 4K type is one of these, since its
// two connectors are loaded separately in LayoutInput.
unsigned PictureOfType(int type) {
  switch (type) {
    case kInputTypeVga: return kPngVga;
    case kInputTypeDvi: return kPngDvi;
    case kInputTypeHdmi: return kPngHdmi;
    case kInputTypeSdi: return kPngBnc;
    case kInputTypeDisplayPort:
    case kInputTypeLink: return kPngDp;
    default: return 0;
  }
}

// Colours of the drawing.
constexpr zeb::ColorRef kOutputBrush = 0x45D984, kInputBrush = 0xE4AB56, kLinkBrush = 0x10A8C0;
constexpr zeb::ColorRef kOutlinePen = 0x000000, kOutputPen = 0x113621, kInputPen = 0x392A15, kLinkPen = 0x042A30;
constexpr zeb::ColorRef kStripText = 0xFFFFFF;
constexpr zeb::ColorRef kSignalFrame = 0x00FF00;

enum class Kind { None, Output, Input, Link };

// Chooses the stripe and colours of a slot, not its click behaviour, which follows IsOutputSlot.
// In model 6, slots 0 to 5 are outputs, 12 is the link and the rest are inputs; in model 8, slot 6
// is the link and 5 has no kind. Model 5 has no kind for slots 11 to 15.
Kind SlotKind(int model, int i) {
  switch (model) {
    case 5: return i <= 2 ? Kind::Output : i <= 10 ? Kind::Input : Kind::None;
    case 6: return i <= 5 ? Kind::Output : i == 12 ? Kind::Link : Kind::Input;
    case 8: return i <= 4 ? Kind::Output : i == 5 ? Kind::None : i == 6 ? Kind::Link : Kind::Input;
    default: return Kind::None;
  }
}

struct KindStyle {
  zeb::ColorRef brush, pen;
  const char* text;
};
// Kind::None falls into the input style, so a caller that wants no stripe has to test the kind
// itself.
KindStyle StyleOf(Kind k) {
  switch (k) {
    case Kind::Output: return {kOutputBrush, kOutputPen, "OUTPUT"};
    case Kind::Link: return {kLinkBrush, kLinkPen, "LINK"};
    default: return {kInputBrush, kInputPen, "INPUT"};
  }
}

// A rounded rectangle as GDI draws it: pen centred on the outline, corner ellipse e x e.
void RoundRectGdi(QPainter* p, const Rect& r, int e, const QPen& pen, const QBrush& brush) {
  p->save();
  p->setRenderHint(QPainter::Antialiasing, true);
  p->setPen(pen);
  p->setBrush(brush);
  // The half pixel inset puts the outline on pixel centres: a 100 px wide rectangle is drawn 99 px
  // wide from left + 0.5. Qt takes radii where GDI takes the ellipse's full size, so e = 8 becomes
  // a radius of 4.
  p->drawRoundedRect(QRectF(r.left + 0.5, r.top + 0.5, r.Width() - 1.0, r.Height() - 1.0), e / 2.0, e / 2.0);
  p->restore();
}

QString Resolution(const InputRecord& in) {
  return QString::asprintf("%dx%d", int(in.IPBOARDCAPHACTSTD), int(in.IPBOARDCAPVACTSTD));
}

// Must hold before a record's slot and port are used as indexes, because S() and the port arrays
// do no range check. 0xFF is refused by name as well as by the limits.
bool Usable(std::uint8_t slot, std::uint8_t port) {
  return slot != 0xFF && port != 0xFF && slot < ZEB_MachineBackDlg::kSlots && port < RearSlot::kPorts;
}

}  // namespace

ZEB_MachineBackDlg::ZEB_MachineBackDlg(QWidget* parent) : MBaseDialog(IDD, parent, 0, 0, false, 0, true, false) {
  setWindowFlags(Qt::Widget);
  // Qt does not erase the background of an opaque widget, so paintEvent has to cover the whole
  // area, which it does with a buffer of the widget's size.
  setAttribute(Qt::WA_OpaquePaintEvent);
  portFont_ = zeb::gdi::MakeFont(QStringLiteral("Arial"), 17, 700);
}

ZEB_MachineBackDlg::~ZEB_MachineBackDlg() = default;

bool ZEB_MachineBackDlg::OnInitDialog() {
  MBaseDialog::OnInitDialog();
  ApplyChildFont();
  return true;
}

void ZEB_MachineBackDlg::ApplyLanguage() { ApplyDialogLanguage(this, IDD); }

bool ZEB_MachineBackDlg::IsOutputSlot(int model, int slot) { return slot >= 0 && slot <= (model == 5 ? 2 : 5); }

// --- Model and slots ------------------------------------------------------

void ZEB_MachineBackDlg::ApplyModel() {
  MachineState* st = GetSystemContext().GetCurrentState();
  if (!st) return;
  // The model code is what remains above the low 12 bits: 0x6012 gives 6. Clearing comes before
  // the new layout so that no port of the former model stays visible or clickable; the ports
  // remain empty until LayoutOutputs and LayoutInputs run.
  model_ = st->controlBoardInfo.infoVersionA >> 12;
  ClearSlots();
  LayoutSlots();
}

// Empties the ports but not pictures_, so the decoded sockets are reused by the next layout.
void ZEB_MachineBackDlg::ClearSlots() {
  for (RearSlot& s : slots_) {
    s.slotRect = {};
    for (int p = 0; p < RearSlot::kPorts; ++p) {
      s.signal[p] = s.outputActive[p] = 0;
      s.portCode[p] = 0;
      s.portRect[p] = s.labelRect[p] = s.resolutionRect[p] = {};
      s.picture[p].Free();
      s.label[p].clear();
      s.resolution[p].clear();
    }
  }
}

// Sets slot rectangles only. Port rectangles are derived from them and are out of date until the
// outputs and inputs are laid out again. With a model other than 5, 6 or 8 the rectangles stay as
// they were.
void ZEB_MachineBackDlg::LayoutSlots() {
  const int W = width(), H = height();
  if (model_ == 5 || model_ == 6) {
    // Eight rows share the height left after seven gaps of 6 px. A panel 442 px high gives rows of
    // 50 px, 56 px apart.
    const int h = static_cast<int>(static_cast<float>(H - 42) / 8.0f);
    // The 10 px are a margin of 4 at each side and 2 between the columns.
    const int w = (W - 10) / 2;
    auto row = [&](int column, int r) {
      const int top = 4 + r * (h + 6);
      return column == 0 ? Rect{W - 4 - w, top, W - 4, top + h} : Rect{4, top, 4 + w, top + h};
    };
    // The first slots fill the right column from the top and the others start again at the top of
    // the left one. In model 5, slot 2 is row 2 on the right and slot 3 is row 0 on the left.
    const int rightSlots = model_ == 5 ? 3 : 4;
    for (int i = 0; i < kSlots; ++i) S(i).slotRect = i < rightSlots ? row(0, i) : row(1, i - rightSlots);
    // Replaces the rectangle the loop gave slot 12, which would be a ninth row on the left. It is
    // measured from the lower edge instead: with H = 442 and h = 50 it runs from 278 to 328 in the
    // right column.
    if (model_ == 6) S(12).slotRect = Rect{W - 4 - w, H - 14 - 3 * h, W - 4, H - 14 - 3 * h + h};
  } else if (model_ == 8) {
    // 28 px is 14 gaps of 2 px between 15 columns, so a width of 1228 gives columns of 80 px.
    const int c = static_cast<int>(static_cast<float>(W - 28) / 15.0f);
    for (int i = 0; i < kSlots; ++i) {
      if (i == 5) {
        S(i).slotRect = {};
        continue;
      }
      // Columns run from right to left, and slots after 5 move up by one so that slot 5 leaves no
      // gap: slot 6 takes column 5.
      const int q = i < 5 ? i : i - 1;
      const int right = W - 4 - q * (c + 2);
      // The lowest sixth of the panel stays free for the resolution lines, which PlacePort puts
      // below the column.
      S(i).slotRect = Rect{right - c, 0, right, H - H / 6};
    }
  }
}

// --- Ports ----------------------------------------------------------------

int ZEB_MachineBackDlg::Spacing() const {
  // Slot 0 stands for all slots, which share one size. The result is the gap between four sockets
  // of 80 px: a row 734 px wide gives (734 - 434) / 3 = 100, so sockets start 180 px apart.
  const Rect& s0 = Slot(0).slotRect;
  return model_ == 8 ? (s0.Height() - 357) / 3 : (s0.Width() - 434) / 3;
}

void ZEB_MachineBackDlg::PlacePort(RearSlot& s, int p, int g) const {
  const Rect& S = s.slotRect;
  if (model_ == 8) {
    // Ports are stacked upwards from the bottom of the column. With g = 100, port 0 ends 5 px
    // above the slot's lower edge and port 1 ends 185 px above it.
    const int bottom = S.bottom - 5 - p * (g + 80);
    s.portRect[p] = Rect{S.left + 5, bottom - 80, S.left + 35, bottom};
    const Rect& pic = s.portRect[p];
    s.labelRect[p] = Rect{pic.right + 2, pic.top + 20, S.right - 4, pic.top + 60};
    // The resolutions of all four ports are listed under the column, one line of 15 px every 19
    // px, with port 0 on top although its socket is the lowest.
    s.resolutionRect[p] = Rect{S.left, S.bottom + 4 + 19 * p, S.right, S.bottom + 4 + 19 * p + 15};
    return;
  }
  const int left = S.left + 29 + p * (g + 80);
  const int top = S.top + (S.Height() - 30) / 2;
  s.portRect[p] = Rect{left, top, left + 80, top + 30};
  s.labelRect[p] = Rect{left, top + 32, left + 80, top + 62};
  // Slots up to 640 px wide keep only the left half of the label box, 40 of 80 px.
  if (S.Width() <= 640) s.labelRect[p].right = left + 40;
  s.resolutionRect[p] = Rect{left, top + 32, left + 80, top + 47};
}

void ZEB_MachineBackDlg::LoadPicture(RearSlot& s, int p, unsigned id) const {
  ImageHolder& h = s.picture[p];
  // Freed before loading, so a picture that fails to decode leaves the port without one, and
  // DrawPanel then omits the socket and its label.
  h.Free();
  // Keyed by picture and turn: the model can change between layouts.
  const bool turned = model_ == 8;
  // Each id gets two keys, one per orientation: 213 becomes 426 upright and 427 turned. A failed
  // decode is not stored, so the next layout tries again.
  const unsigned key = id * 2 + (turned ? 1 : 0);
  auto it = pictures_.find(key);
  if (it == pictures_.end()) {
    ImageHolder decoded;
    if (!LoadImageFromResource(id, "PNG", &decoded) || !decoded.image) {
      qCWarning(lcUi) << "rear panel: socket picture" << id << "did not load";
      return;
    }
    QImage picture = turned ? decoded.image->transformed(QTransform().rotate(270)) : *decoded.image;
    it = pictures_.emplace(key, std::move(picture)).first;
  }
  h.image = new QImage(it->second);  // shares the pixels
}

// Gives the port, 0 or 1, that a 4K record's connector mode stands for, or -1 for an unknown mode.
// The mapping is reversed in model 8 because LayoutInput also swaps the two pictures there: mode 0
// is the HDMI socket and mode 1 the DisplayPort socket in every chassis.
int ZEB_MachineBackDlg::ActiveConnector(int mode) const {
  if (mode != 0 && mode != 1) return -1;
  if (model_ == 8) return mode == 1 ? 0 : 1;
  return mode == 0 ? 0 : 1;
}

// Expects a record that passed Usable. The generic placement comes first, and the DisplayPort and
// 4K cases then overwrite those rectangles, so PlacePort cannot move below the switch.
void ZEB_MachineBackDlg::LayoutInput(const InputRecord& in, int g) {
  RearSlot& s = S(in.IPBOARDSLOT);
  const int p = in.IPBOARDINDEX;
  const int type = in.IPBOARDTYPE;
  // From here on S is the slot's rectangle and hides the accessor S(int).
  const Rect& S = s.slotRect;
  const int Ws = S.Width(), Hs = S.Height();
  s.portCode[p] = static_cast<std::uint8_t>(type);
  s.signal[p] = in.IPBOARDCAPHACTSTD != 0 ? 1 : 0;
  PlacePort(s, p, g);
  s.label[p] = QString::number(in.inputNumber + 1);
  s.resolution[p] = Resolution(in);

  // half and h2 are the two halves of a slot in which the sockets of a two-connector board are
  // centred. For Ws = 405, half is 200, and 80 px pictures start 60 and 260 px from the slot's
  // left edge.
  const int half = (Ws - 5) / 2;
  const int h2 = (Hs - 37) / 2;
  // A picture moved inside a row slot: the label box and the resolution follow it, full width.
  auto rowPicture = [&](int port, int left, int resolutionHeight) {
    const int top = S.top + (Hs - 30) / 2;
    s.portRect[port] = Rect{left, top, left + 80, top + 30};
    s.labelRect[port] = Rect{left, top + 32, left + 80, top + 62};
    s.resolutionRect[port] = Rect{left, top + 32, left + 80, top + 32 + resolutionHeight};
  };
  // A picture moved inside a column slot: the label box follows it.
  auto columnPicture = [&](int port, int top) {
    s.portRect[port] = Rect{S.left + 5, S.top + top, S.left + 35, S.top + top + 80};
    const Rect& pic = s.portRect[port];
    s.labelRect[port] = Rect{pic.right + 2, pic.top + 20, S.right - 4, pic.top + 60};
  };

  switch (type) {
    case kInputTypeVga:
    case kInputTypeDvi:
    case kInputTypeHdmi:
    case kInputTypeSdi: LoadPicture(s, p, PictureOfType(type)); break;
    case kInputTypeDisplayPort:
      LoadPicture(s, p, kPngDp);
      // Port 0 goes to the lower half of a column, as in the generic layout. With Hs = 357, h2 is
      // 160, so the upper picture starts at 40 and the lower at 32 + 160 + 40 = 232.
      if (model_ == 8) columnPicture(p, p == 0 ? 32 + h2 + (h2 - 80) / 2 : (h2 - 80) / 2);
      else rowPicture(p, S.left + (half - 80) / 2 + p * half, 15);
      break;
    // One 4K record fills ports 0 and 1, whatever its own port index, because the board has two
    // connectors for a single input. Both carry the same number, and only the connector in use
    // shows a signal.
    case kInputType4K: {
      for (int q = 0; q < 2; ++q) {
        s.portCode[q] = kInputType4K;
        s.label[q] = s.label[p];
      }
      if (model_ == 8) {
        columnPicture(0, (h2 - 80) / 2);
        columnPicture(1, 32 + h2 + (h2 - 80) / 2);
        LoadPicture(s, 0, kPngDp);
        LoadPicture(s, 1, kPngHdmi);
        s.resolutionRect[0] = Rect{S.left, S.bottom + 4, S.right, S.bottom + 19};
        s.resolutionRect[1] = Rect{S.left, S.bottom + 32, S.right, S.bottom + 54};
      } else {
        rowPicture(0, S.left + (half - 80) / 2, 15);
        rowPicture(1, S.left + half + (half - 80) / 2, 22);
        LoadPicture(s, 0, kPngHdmi);
        LoadPicture(s, 1, kPngDp);
      }
      // The connector in use gets the record's signal and resolution, and the other one is emptied
      // so that no old frame or text remains.
      const int active = ActiveConnector(in.IPBOARD4KPort);
      for (int q = 0; q < 2; ++q) {
        if (active < 0) {
          // Unknown connector: both show what the record's own port got.
          s.signal[q] = s.signal[p];
          s.resolution[q] = s.resolution[p];
        } else if (q == active) {
          s.signal[q] = in.IPBOARDCAPHACTSTD != 0 ? 1 : 0;
          s.resolution[q] = Resolution(in);
        } else {
          s.signal[q] = 0;
          s.resolution[q].clear();
        }
      }
      // Ports 2 and 3 lose their rectangles, so clicks cannot reach them. This has to follow the
      // copying above, which may read the signal of the record's own port.
      for (int q = 2; q < RearSlot::kPorts; ++q) {
        s.portRect[q] = s.labelRect[q] = {};
        s.signal[q] = 0;
      }
      break;
    }
    case kInputTypeLink:
      LoadPicture(s, p, kPngDp);
      // Link inputs are numbered from 36 in inputNumber, so 36 shows as LINK1 and 37 as LINK2.
      s.label[p] = QStringLiteral("LINK") + QString::number(int(in.inputNumber) - 35);
      break;
    default: break;  // no socket picture: the port keeps the one it had
  }
}

// Needs the slot rectangles of the current model. Records are taken in order, so when two name the
// same slot and port the later one is shown; ports that no record names keep their content.
void ZEB_MachineBackDlg::LayoutInputs() {
  MachineState* st = GetSystemContext().GetCurrentState();
  if (!st || (model_ != 5 && model_ != 6 && model_ != 8)) return;
  const int g = Spacing();
  for (const InputRecord& in : st->inputs)
    if (Usable(in.IPBOARDSLOT, in.IPBOARDINDEX)) LayoutInput(in, g);
  update();
}

void ZEB_MachineBackDlg::LayoutOutputs() {
  MachineState* st = GetSystemContext().GetCurrentState();
  if (!st || (model_ != 5 && model_ != 6 && model_ != 8)) return;
  const int g = Spacing();
  for (int k = 0; k < MachineState::kBoards; ++k) {
    const BoardSlot& b = st->boards[k];
    // A board uses its port index and the next one, so an index above 2 would run past the four
    // ports.
    if (b.OPBOARDSLOT == 0xFF || b.OPBOARDINDEX == 0xFF || b.OPBOARDSLOT >= kSlots || b.OPBOARDINDEX > 2) continue;
    RearSlot& s = S(b.OPBOARDSLOT);
    const int first = b.OPBOARDINDEX;
    const int code = b.OPBOARDTYPE;
    for (int p = first; p <= first + 1; ++p) {
      s.portCode[p] = static_cast<std::uint8_t>(code);
      PlacePort(s, p, g);
      LoadPicture(s, p, kPngDvi);
      const bool second = p != first;
      // Codes up to 7 are main boards, labelled by table position: the entry at k = 0 shows MAIN1
      // and AUX1. Code 8 carries the preview and the first loop, code 9 the other two loops. A
      // higher code leaves the label unchanged.
      if (code <= 7) s.label[p] = QString::asprintf(second ? "AUX%d" : "MAIN%d", k + 1);
      else if (code == 8) s.label[p] = second ? QStringLiteral("LOOP 1") : QStringLiteral("PVW");
      else if (code == 9) s.label[p] = second ? QStringLiteral("LOOP 3") : QStringLiteral("LOOP 2");
    }
  }
  update();
}

void ZEB_MachineBackDlg::RefreshOutputStates() {
  MachineState* st = GetSystemContext().GetCurrentState();
  if (!st) return;
  for (const BoardSlot& b : st->boards) {
    if (b.OPBOARDSLOT == 0xFF || b.OPBOARDINDEX == 0xFF || b.OPBOARDSLOT >= kSlots) continue;
    if (b.OPBOARDINDEX != 0 && b.OPBOARDINDEX != 2) continue;
    RearSlot& s = S(b.OPBOARDSLOT);
    const int first = b.OPBOARDINDEX;
    const unsigned status = b.boardVersion;  // the ports' 4-bit states
    for (int p = first; p <= first + 1; ++p) {
      // Each port has four bits, port 0 lowest, and 0xA marks an active output. A status of 0x00A0
      // on a board at port 0 makes port 1 active and port 0 inactive.
      s.outputActive[p] = ((status >> (4 * p)) & 0xF) == 0xA ? 1 : 0;
      InvalidatePort(s, p);
    }
  }
}

// Updates signal and resolution alone. Labels, pictures and positions stay, so a changed connector
// type or slot needs LayoutInputs.
void ZEB_MachineBackDlg::RefreshInput(int position) {
  MachineState* st = GetSystemContext().GetCurrentState();
  if (!st || position < 0 || position >= MachineState::kInputs) return;
  const InputRecord& in = st->inputs[position];
  if (!Usable(in.IPBOARDSLOT, in.IPBOARDINDEX)) return;
  RearSlot& s = S(in.IPBOARDSLOT);
  int target = in.IPBOARDINDEX;
  if (in.IPBOARDTYPE == kInputType4K) {
    const int active = ActiveConnector(in.IPBOARD4KPort);
    // With an unknown connector mode the state goes to port 0, and port 1 keeps what it had.
    target = active < 0 ? 0 : active;
    if (active >= 0) {
      const int other = 1 - active;
      s.signal[other] = 0;
      s.resolution[other].clear();
      InvalidatePort(s, other);
    }
  }
  s.signal[target] = in.IPBOARDCAPHACTSTD != 0 ? 1 : 0;
  // Stored even without a signal; DrawPanel shows the text only while signal is 1.
  s.resolution[target] = Resolution(in);
  InvalidatePort(s, target);
}

// The green frame lies on the socket rectangle and the resolution text has its own, so both areas
// need repainting after a state change.
void ZEB_MachineBackDlg::InvalidatePort(const RearSlot& s, int p) {
  update(s.portRect[p].ToQRect());
  update(s.resolutionRect[p].ToQRect());
}

void ZEB_MachineBackDlg::resizeEvent(QResizeEvent* e) {
  MBaseDialog::resizeEvent(e);
  // Slots come first because both port layouts measure from them. Signals and output states are
  // not reset by LayoutSlots, so active outputs keep their frames through a resize.
  LayoutSlots();
  LayoutOutputs();
  LayoutInputs();
}

// --- Clicks ---------------------------------------------------------------

void ZEB_MachineBackDlg::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    OnLButtonDown({static_cast<int>(e->position().x()), static_cast<int>(e->position().y())});
    e->accept();
    return;
  }
  MBaseDialog::mousePressEvent(e);
}

void ZEB_MachineBackDlg::PostToMainWindow(unsigned msg, zeb::WPARAM w, zeb::LPARAM l) const {
  // The panel's parent is the page and the page's parent is the main window. If either is missing,
  // as when the panel stands alone, the message is logged and dropped.
  QObject* page = parent();
  QObject* main = page ? page->parent() : nullptr;
  if (!main) {
    qCInfo(lcUi) << "rear panel: no main window for message" << Qt::hex << msg;
    return;
  }
  zeb::PostMessage(main, msg, w, l);
}

// A function of 0 or more takes precedence: aux and output are then ignored. The queued call is
// dropped by Qt if the main window is destroyed first, but host is captured as a plain pointer and
// has to stay valid until the call runs.
void ZEB_MachineBackDlg::PickOutputLater(bool aux, int output, int function) const {
  const auto* page = dynamic_cast<const zeb::PageClient*>(parent());
  const zeb::PageHost* host = page ? page->Host() : nullptr;
  QObject* main = parent() ? parent()->parent() : nullptr;
  if (!host || !main) {
    qCInfo(lcUi) << "rear panel: no page host for the output" << output;
    return;
  }
  // Queued on the main window, as the page switch before it.
  QMetaObject::invokeMethod(
      main,
      [host, aux, output, function] {
        if (function >= 0) {
          if (zeb::LoopFunctions* loops = host->Find<zeb::LoopFunctions>()) loops->PickLoopFunction(function);
        } else if (zeb::BusOutputs* bus = zeb::BusOutputsOf(host, aux ? zeb::OutputBus::Aux : zeb::OutputBus::Main)) {
          bus->PickOutput(output);
        }
      },
      Qt::QueuedConnection);
}

void ZEB_MachineBackDlg::ChooseInputLater(int inputKey) const {
  const auto* page = dynamic_cast<const zeb::PageClient*>(parent());
  const zeb::PageHost* host = page ? page->Host() : nullptr;
  QObject* main = parent() ? parent()->parent() : nullptr;
  if (!host || !main) {
    qCInfo(lcUi) << "rear panel: no page host for the input" << inputKey;
    return;
  }
  // Queued on the main window after the page switch: the Input Setting page is shown first.
  QMetaObject::invokeMethod(main, [host, inputKey] { zeb::ChooseInputTile(host, inputKey, 0); }, Qt::QueuedConnection);
}

// Finds the port whose socket or label box contains the point. In each branch the page command is
// posted before the selection is queued, because the selection acts on the page that the command
// brings up.
void ZEB_MachineBackDlg::OnLButtonDown(zeb::Point pt) {
  for (int i = 0; i < kSlots; ++i) {
    const RearSlot& s = Slot(i);
    for (int j = 0; j < RearSlot::kPorts; ++j) {
      if (!s.portRect[j].Contains(pt) && !s.labelRect[j].Contains(pt)) continue;
      if (!IsOutputSlot(model_, i)) {
        PostToMainWindow(WM_COMMAND, IDC_PAGE_FIRST + PAGE_INPUT_SETTING, 0);
        // The key packs slot and port: slot 7, port 1 gives 7 + 256 = 263.
        ChooseInputLater(i | (j << 8));
        continue;
      }
      const int code = s.portCode[j];
      if (code >= 10) continue;
      // Ports 0 and 2 are the first sockets of a board, 1 and 3 the second, matching the pairs
      // LayoutOutputs fills.
      const bool first = j == 0 || j == 2;
      if (first && code <= 7) {
        PostToMainWindow(WM_COMMAND, IDC_PAGE_FIRST + PAGE_OUTPUT, 0);
        PickOutputLater(false, code);
      } else if (first && code == 8) {
        // The preview socket only opens its page; there is no output to pick.
        PostToMainWindow(WM_COMMAND, IDC_PAGE_FIRST + PAGE_PRESETS, 0);
      } else {
        // Every other socket is an AUX-page output: an AUX of its main output or a loop.
        PostToMainWindow(WM_COMMAND, IDC_PAGE_FIRST + PAGE_AUX_SETTING, 0);
        if (code <= 7) PickOutputLater(true, code);
        else PickOutputLater(true, 0, first ? 1 : code == 8 ? 0 : 2);
      }
    }
  }
}

// --- Drawing --------------------------------------------------------------

void ZEB_MachineBackDlg::paintEvent(QPaintEvent*) {
  // The panel is drawn off screen and copied in one step, so partly drawn states do not flicker on
  // screen.
  QImage buffer(size(), QImage::Format_RGB32);
  {
    QPainter mem(&buffer);
    DrawClientBackground(&mem);
    DrawPanel(&mem);
  }
  QPainter p(this);
  p.drawImage(0, 0, buffer);
}

void ZEB_MachineBackDlg::DrawPanel(QPainter* dc) {
  if (model_ != 5 && model_ != 6 && model_ != 8) return;
  namespace gdi = zeb::gdi;
  const bool rows = model_ != 8;
  const QFont sideFont = gdi::MakeFont(QStringLiteral("Arial"), 12, 700);
  // Rows use a small bold font because their text runs along a narrow side strip; columns have
  // room for the normal child font across the top.
  const QFont& stripFont = rows ? sideFont : ChildFont();
  const zeb::ColorRef stripText = model_ == 5 ? zeb::theme::kLightText : kStripText;
  for (int i = 0; i < kSlots; ++i) {
    const RearSlot& s = Slot(i);
    const Rect& S = s.slotRect;
    const Kind kind = SlotKind(model_, i);
    if (model_ == 8 && i == 5) continue;
    const KindStyle style = StyleOf(kind);
    if (kind != Kind::None) {
      const QString text = QString::fromLatin1(style.text);
      const gdi::TextExtent ext = gdi::GetTextExtent(stripFont, text);
      dc->save();
      dc->setFont(stripFont);
      dc->setPen(zeb::ToQColor(stripText));
      if (rows) {
        // The strip is as wide as the text is high, plus 2 px, since the text is turned by 90
        // degrees.
        const Rect strip{S.left, S.top, S.left + 2 + ext.cy, S.bottom};
        gdi::FillRectGdi(dc, strip, style.brush);
        RoundRectGdi(dc, Rect{strip.right + 4, S.top, S.right, S.bottom}, 8, QPen(zeb::ToQColor(kOutlinePen), 2),
                     Qt::NoBrush);
        // The text runs upwards, centred along the strip.
        dc->translate(S.left, S.bottom - (S.Height() - ext.cx) / 2);
        // After the turn, x points up the strip from the translated origin. In a slot 50 px high,
        // a 30 px text starts 10 px above the lower edge and ends 10 px below the upper one. The
        // restore below undoes the turn for the ports.
        dc->rotate(-90);
        dc->drawText(QRect(0, 0, ext.cx + 4, ext.cy), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
      } else {
        const Rect strip{S.left, S.top, S.right, S.top + 2 + ext.cy};
        gdi::FillRectGdi(dc, strip, style.brush);
        RoundRectGdi(dc, Rect{S.left, strip.bottom + 4, S.right, S.bottom}, 8, QPen(zeb::ToQColor(kOutlinePen), 2),
                     Qt::NoBrush);
        // In a column one coloured bar behind all labels takes its left and right edges from port
        // 0's label box, so it appears only once that port has been placed. Rows draw a box per
        // label instead.
        const Rect& l0 = s.labelRect[0];
        if (!l0.IsEmpty())
          RoundRectGdi(dc, Rect{l0.left, strip.bottom + 9, l0.right, S.bottom - 5}, 8,
                       QPen(zeb::ToQColor(style.pen), 2), QBrush(zeb::ToQColor(style.brush)));
        gdi::TextOutLeftGdi(dc, S.left + (S.Width() - ext.cx) / 2, S.top, text, stripText);
      }
      dc->restore();
    }
    // These three slots of model 6 show a fixed notice in place of sockets; the continue skips the
    // port loop, so whatever was laid out there is not drawn.
    if (model_ == 6 && (i == 0 || i == 3 || i == 4)) {
      const QString text = i == 3 ? QStringLiteral("IP OUTPUT BOARD") : QStringLiteral("NO OUTPUT BOARD");
      const gdi::TextExtent ext = gdi::GetTextExtent(ChildFont(), text);
      dc->setFont(ChildFont());
      gdi::TextOutLeftGdi(dc, S.left + (S.Width() - ext.cx) / 2, S.top + (S.Height() - ext.cy) / 2, text,
                          zeb::theme::kMidGrey);
      continue;
    }
    // Label boxes take the colours of their slot's kind; model 5's unstriped rows count as inputs.
    const KindStyle labelStyle = StyleOf(kind == Kind::None ? Kind::Input : kind);
    dc->setFont(portFont_);
    for (int j = 0; j < RearSlot::kPorts; ++j) {
      const QImage* img = s.picture[j].image;
      if (img && !img->isNull()) {
        const Rect& pr = s.portRect[j];
        // A picture at least as large as its rectangle in both directions is fitted to it; a
        // smaller one is centred unscaled. A 60 x 20 picture in an 80 x 30 box is offset by 10 and
        // 5.
        if (img->width() >= pr.Width() && img->height() >= pr.Height()) {
          DrawImageStretched(img, dc, &pr);
        } else {
          dc->drawImage(pr.left + (pr.Width() - img->width()) / 2, pr.top + (pr.Height() - img->height()) / 2, *img);
        }
        const Rect& lr = s.labelRect[j];
        if (rows) RoundRectGdi(dc, lr, 4, QPen(zeb::ToQColor(labelStyle.pen), 2), QBrush(zeb::ToQColor(labelStyle.brush)));
        const gdi::TextExtent ext = gdi::GetTextExtent(portFont_, s.label[j]);
        // A label wider than its box wraps inside it from 2 px below its top; one that fits is centred.
        Rect tr;
        unsigned flags = gdi::DT_CENTER | gdi::DT_WORDBREAK;
        if (lr.Width() < ext.cx) {
          tr = Rect{lr.left, lr.top + 2, lr.right, lr.bottom + 2};
        } else {
          const int left = lr.left + lr.Width() / 2 - ext.cx / 2, top = lr.top + lr.Height() / 2 - ext.cy / 2;
          tr = Rect{left, top, left + ext.cx, top + ext.cy};
          flags |= gdi::DT_NOCLIP;
        }
        gdi::DrawTextGdi(dc, tr, s.label[j], flags, zeb::theme::kDarkText);
      }
      // Outputs show only the frame, inputs also the resolution. Link slots count as inputs here,
      // and the frame comes after the picture so that it stays on top.
      if (IsOutputSlot(model_, i)) {
        if (s.outputActive[j] == 1) gdi::Draw3dRect(dc, s.portRect[j], kSignalFrame, kSignalFrame);
      } else if (s.signal[j] == 1) {
        gdi::Draw3dRect(dc, s.portRect[j], kSignalFrame, kSignalFrame);
        const Rect& rr = s.resolutionRect[j];
        const gdi::TextExtent ext = gdi::GetTextExtent(portFont_, s.resolution[j]);
        gdi::TextOutLeftGdi(dc, rr.left + (rr.Width() - ext.cx) / 2, rr.top, s.resolution[j], zeb::theme::kOrange);
      }
    }
  }
}
