// The number-entry window: labels, the value edit, the number keys, the
// auto-repeat of -1 and +1 and the Enter that refuses a size of 64 or less.
#include "mainwindow/number_entry_dlg.h"

#include <QPainter>

#include <algorithm>

#include "core/color.h"
#include "core/log.h"
#include "core/main_window_services.h"
#include "core/panel/panel_keys.h"
#include "core/system_context.h"
#include "core/text/ui_texts.h"
#include "mainwindow/main_device_services.h"
#include "mainwindow/main_window_ids.h"
#include "ui/light_label.h"
#include "ui/gdi_paint.h"

namespace {

// Dialog units of the 8-point dialog font to pixels.
QRect Dlu(int x, int y, int w, int h) { return QRect(x * 6 / 4, y * 13 / 8, w * 6 / 4, h * 13 / 8); }

// Below 2^24, so each whole number from 0 up to this limit is exact in the float that the edit
// works with.
constexpr float kMaxValue = 999990.0f;

// Copies sizeof(T) bytes from a byte offset and widens them to unsigned. memcpy keeps this valid
// at an unaligned offset, where reading through a cast pointer would not be. The offset is not
// checked, so the caller must keep it inside the record.
template <typename T>
unsigned Read(const void* record, int offset) {
  T v{};
  std::memcpy(&v, static_cast<const char*>(record) + offset, sizeof v);
  return static_cast<unsigned>(v);
}

}  // namespace

// The labels are members as well as Qt children. Their destructors run before the base widget's
// and take them off its child list, so Qt does not delete them a second time.
ZEB_EditNumTipDlg::ZEB_EditNumTipDlg(QWidget* parent)
    : CHostedPage(IDD, parent, QString()),
      m_param(this),
      m_target(this),
      notify_(parent),
      timers_(this, [this](unsigned id) { OnTimer(id); }) {
  // 410 by 177 dialog units become 410 * 6 / 4 = 615 by 177 * 13 / 8 = 287 pixels, with the
  // fraction cut off.
  resize(Dlu(0, 0, 410, 177).size());
  m_param.setGeometry(Dlu(32, 89, 144, 40));
  m_target.setGeometry(Dlu(7, 29, 396, 49));
  m_param.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_target.setAlignment(Qt::AlignCenter);
  // A label takes no focus by default; OnControlKey needs this one as a place to move the focus
  // out of the edit.
  m_param.setFocusPolicy(Qt::StrongFocus);
  for (QLabel* l : {&m_param, &m_target}) {
    l->setFont(zeb::gdi::ArialBold(30));
    zeb::MakeLightLabel(l);
  }
}

oRealEdit& ZEB_EditNumTipDlg::Edit() {
  if (!m_value) {
    m_value = std::make_unique<oRealEdit>(this);
    m_value->setGeometry(Dlu(196, 84, 127, 49));
    m_value->setAlignment(Qt::AlignCenter);
    m_value->setFont(zeb::gdi::ArialBold(80));
    m_value->Setup(1, 0, 0, kMaxValue, 2, zeb::theme::kOrange, zeb::theme::kEditBack, "%d");
    // Below the labels and before them in the focus chain, as if made first.
    m_value->stackUnder(&m_param);
    setTabOrder(m_value.get(), &m_param);
    // A child made after its parent is on screen stays hidden until it is shown explicitly.
    m_value->show();
  }
  return *m_value;
}

void ZEB_EditNumTipDlg::showEvent(QShowEvent* e) {
  Edit();
  CHostedPage::showEvent(e);
}

bool ZEB_EditNumTipDlg::OnInitDialog() { return CHostedPage::OnInitDialog(); }

void ZEB_EditNumTipDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  DrawTitleBar(&p, SIDS_13, 1);
  FillBackground(&p, true);
}

void ZEB_EditNumTipDlg::SetTarget(int index, zeb::KeyTarget target) {
  CSystemContext& c = GetSystemContext();
  MachineState* state = c.GetCurrentState();
  using zeb::KeyBus, zeb::KeyTarget;
  const KeyBus bus = c.keyScreen;
  const bool aux = bus == KeyBus::Aux;
  const int block = aux ? c.GetAuxPreviewBlock() : c.GetMainPreviewBlock();
  if (!state || block < 0 || block >= MachineState::kBlocks) return;
  const DisplayBlock& b = aux ? state->auxBlocks[block] : state->mainBlocks[block];
  const bool outputOk = index >= 0 && index < DisplayBlock::kOutputs;
  const bool layerOk = index >= 0 && index < DisplayBlock::kLayers;
  // A bad index returns before a label or the value has changed, so the window keeps what it
  // showed.
  if ((target == KeyTarget::Output && !outputOk) ||
      ((target == KeyTarget::Layer || target == KeyTarget::Zoom) && !layerOk)) {
    qCInfo(lcUi) << "number entry: no such output or layer" << index;
    return;
  }
  m_param.hide();
  m_target.hide();
  if (bus != KeyBus::Main && bus != KeyBus::Aux) {
    m_target.setText(QString());
  } else if (target == KeyTarget::Output) {
    m_target.setText(QString::asprintf(aux ? "AUX   (Main/Aux)\nOUTPUT ID:%d" : "MAIN  (Main/Aux)\nOUTPUT ID:%d", index + 1));
  } else if (target == KeyTarget::Layer || target == KeyTarget::Zoom) {
    // Shown counting from one: a VSKEY of 4 reads "LAYER KEY:5".
    const int key = b.layers[index].VSKEY + 1;
    const char* format = target == KeyTarget::Layer
                             ? (aux ? "AUX  (Main/Aux)  \nLAYER KEY:%d" : "MAIN  (Main/Aux)  \nLAYER KEY:%d")
                             : (aux ? "AUX  ZOOM (Main/Aux)  \nLAYER KEY:%d" : "MAIN  ZOOM (Main/Aux)  \nLAYER KEY:%d");
    m_target.setText(QString::asprintf(format, key));
  }
  m_target.show();
  const int parameter = c.numberEntryTarget;
  // The parameter minus kFieldHPos indexes the names and the record offsets below, so the four
  // field values must stay consecutive, in the order HPOS, VPOS, HSIZE, VSIZE.
  if (parameter >= zeb::kFieldHPos && parameter <= zeb::kFieldVSize) {
    static const int kNames[] = {71, 72, 73, 74};  // HPOS, VPOS, HSIZE, VSIZE
    m_param.setText(g_uiTexts[kNames[parameter - zeb::kFieldHPos]]);
    const int p = parameter - zeb::kFieldHPos;
    unsigned v = 0;
    if (target == KeyTarget::Output) {
      // An output record holds its positions as 32-bit values at bytes 4 and 8 and its sizes as
      // 16-bit values at 12 and 14, hence the change of type at p = 2.
      static const int kOff[] = {4, 8, 12, 14};
      const void* r = &b.outputs[index];
      v = p < 2 ? Read<std::uint32_t>(r, kOff[p]) : Read<std::uint16_t>(r, kOff[p]);
    } else if (target == KeyTarget::Layer) {
      // Four 32-bit values from byte 16 on: HSIZE, p = 2, is read at 24.
      v = Read<std::uint32_t>(&b.layers[index], 16 + 4 * p);
    } else if (target == KeyTarget::Zoom) {
      // The zoom window has four 16-bit values from byte 4 on in the same layer record: HSIZE is
      // read at 8.
      v = Read<std::uint16_t>(&b.layers[index], 4 + 2 * p);
    }
    if (target == KeyTarget::Output || target == KeyTarget::Layer || target == KeyTarget::Zoom)
      Edit().SetValue(static_cast<float>(v));
  }
  m_param.show();
}

void ZEB_EditNumTipDlg::FocusValue() {
  raise();
  activateWindow();
  Edit().setFocus(Qt::OtherFocusReason);
}

void ZEB_EditNumTipDlg::Post(int value) {
  // The parameter is read from the shared context at the moment of posting, so a Post must come
  // before Close, which sets it to 0.
  zeb::PostMessage(notify_, UM_NUMBER_ENTERED, static_cast<zeb::WPARAM>(value), GetSystemContext().numberEntryTarget);
}

void ZEB_EditNumTipDlg::Step(int delta) {
  FocusValue();
  Edit().SetValue(static_cast<float>(static_cast<long long>(Edit().GetValue()) + delta));
  // The value is read back from the edit, so the number posted is the one the edit holds after
  // SetValue.
  Post(static_cast<int>(Edit().GetValue()));
}

void ZEB_EditNumTipDlg::SetFromText(const QString& text) {
  if (text.size() > Edit().TextLimit()) return;  // the edit takes at most its format's characters
  Edit().setText(text);
  // Empty text counts as 0, as does text that toLongLong cannot parse.
  Edit().SetValue(text.isEmpty() ? 0.0f : static_cast<float>(text.toLongLong()));
}

void ZEB_EditNumTipDlg::OnControlKey(int key) {
  const int parameter = GetSystemContext().numberEntryTarget;
  switch (key) {
    case zeb::kKeyFieldHPos: case zeb::kKeyFieldHSize: case zeb::kKeyFieldVPos: case zeb::kKeyFieldVSize:
      if (parameter >= zeb::kFieldHPos && parameter <= zeb::kFieldVSize) {
        FocusValue();
        Edit().selectAll();
      } else {
        m_param.setFocus(Qt::OtherFocusReason);
      }
      break;
    case zeb::kKeyHoldA:
    case zeb::kKeyHoldB:
      // The first step is taken at once and OnTimer doubles the later ones: holding +1 adds 1,
      // then 2 after 500 ms and 4 after 1000 ms, 7 in all. Both directions share m_repeatStep, so
      // a new press starts again at 1.
      m_repeatStep = 1;
      Step(key == zeb::kKeyHoldB ? 1 : -1);
      timers_.Set(key == zeb::kKeyHoldB ? IDT_REPEAT_UP : IDT_REPEAT_DOWN, key == zeb::kKeyHoldB ? kRepeatUpMs : kRepeatDownMs);
      break;
    case zeb::kKeyEntryApply: {
      const QString text = Edit().text().trimmed();
      // Posts the text as it stands and leaves the window open; empty text posts nothing.
      if (!text.isEmpty()) Post(text.toInt());
      break;
    }
    case zeb::kKeyEntryClear:
      Edit().setText(QString());
      break;
    case zeb::kKeyEntryClose:
      Close();
      break;
    case zeb::kKeyBackspace: {
      QString text = Edit().text();
      text.chop(1);
      SetFromText(text);
      break;
    }
    case zeb::kKeyDigitZero:
      SetFromText(Edit().text() + QLatin1Char('0'));
      break;
    case zeb::kKeyEnter:
      // The focus leaves the edit before the commit. Nothing is posted here: the size check and
      // the post are in OnTimer.
      m_param.setFocus(Qt::OtherFocusReason);
      Edit().Commit(0);
      timers_.Set(IDT_ENTER_WAIT, kEnterWaitMs);  // the value counts after the wait
      break;
    default:
      // Relies on the codes for 1 to 9 being consecutive; zero has its own case. The digit goes at
      // the end of the text, so 12 and then 5 gives 125.
      if (key >= zeb::kKeyDigitOne && key <= zeb::kKeyDigitNine)
        SetFromText(Edit().text() + QChar(u'1' + (key - zeb::kKeyDigitOne)));
      break;
  }
}

void ZEB_EditNumTipDlg::StopRepeat(int key) {
  if (key == zeb::kKeyHoldA) timers_.Kill(IDT_REPEAT_DOWN);
  else if (key == zeb::kKeyHoldB) timers_.Kill(IDT_REPEAT_UP);
}

void ZEB_EditNumTipDlg::OnTimer(unsigned id) {
  if (id == IDT_REPEAT_UP || id == IDT_REPEAT_DOWN) {
    m_repeatStep = std::min(m_repeatStep * 2, kMaxStep);
    Step(id == IDT_REPEAT_UP ? m_repeatStep : -m_repeatStep);
  } else if (id == IDT_ENTER_WAIT) {
    // Killed first, which makes the wait a single shot even when the size is refused below.
    timers_.Kill(id);
    const int v = static_cast<int>(Edit().GetValue());
    const int parameter = GetSystemContext().numberEntryTarget;
    // A size of 64 is refused and 65 passes; positions are not tested. After a refusal the window
    // stays open with the focus back in the edit, and nothing is posted.
    if ((parameter == zeb::kFieldHSize || parameter == zeb::kFieldVSize) && v <= 64) {
      qCInfo(lcUi) << "number entry: a size of" << v << "is refused";
      FocusValue();
      return;
    }
    Post(v);
    Close();
  }
}

void ZEB_EditNumTipDlg::Close() {
  CSystemContext& c = GetSystemContext();
  // Looked up before the parameter is cleared on the next line. A negative result means that no
  // key record has to be reset.
  const int key = zeb::KeyOfField(c.numberEntryTarget);
  c.numberEntryTarget = 0;
  if (key >= 0) {
    KeyRecord& r = c.keys[key];
    r.lampA = 0, r.lampB = 0, r.mode = 0, r.changed = 1;
  }
  // Sent after the key record is reset, so a handler that reads it finds the lamps off. A null
  // target, or one that is no MessageTarget, gets no message.
  if (auto* t = dynamic_cast<zeb::MessageTarget*>(notify_)) zeb::SendMessage(t, UM_KEYBOARD, KBN_REFRESH_LAMPS, 0);
  timers_.Kill(IDT_REPEAT_UP);
  timers_.Kill(IDT_REPEAT_DOWN);
  ShowPanel(false);
}
