// ZEB_InputSetDlg: the LINK panel: where each link's picture comes from, and
// choosing the source of the edited link among a linked machine's inputs.
#include <QPainter>

#include "core/color.h"
#include "core/device/command_codes.h"
#include "core/device/net_utils.h"
#include "core/state/input_labels.h"
#include "core/system_context.h"
#include "core/text/ui_texts.h"
#include "inputs/input_set_dlg.h"
#include "ui/gdi_paint.h"

using zeb::Rect;

namespace {
// The current machine's IP text when it is IPv4 text, else empty.
QString CurrentIpv4() {
  const QString ip = GetSystemContext().GetCurrentMachineIp();
  return IsIpv4Text(ip) ? ip : QString();
}
}  // namespace

// Linked machines are known by their last octet alone, so the address keeps the first three parts
// of the current machine's and puts octet last. When the current machine has no IPv4 text the
// result is empty, and the IPv4 test is what makes reading parts[0] to parts[2] valid.
QString ZEB_InputSetDlg::LinkMachineIp(int octet) const {
  const QString ip = CurrentIpv4();
  if (ip.isEmpty()) return {};
  const QStringList parts = ip.split(u'.');
  return QStringLiteral("%1.%2.%3.%4").arg(parts[0], parts[1], parts[2]).arg(octet);
}

// Showing and hiding both start from the closed state: lists and OK buttons go away and only the
// info text follows show. m_machineSelected is left alone, so opening the lists again returns to
// the machine picked before.
void ZEB_InputSetDlg::ShowLinkGroup(bool show) {
  m_linkGroupShown = show ? 1 : 0;
  m_linkListsOpen = 0;
  for (int k = 0; k < 4; ++k) {
    m_linkLists[size_t(k)].hide();
    m_linkOk[size_t(k)].hide();
  }
  m_linkInfo.setVisible(show);
  update(m_linkPanelBox.ToQRect());
}

// Works in two passes. The first gives each machine in linkOn its own list of inputs; the second
// selects, in the list of the machine that feeds a link, the row of that link's present source.
// Without a link table or an IPv4 address the lists keep what they had.
void ZEB_InputSetDlg::FillLinkSourceLists() {
  CSystemContext& c = GetSystemContext();
  const LinkTable* T = c.GetCurrentLinkTable();
  if (!T || CurrentIpv4().isEmpty()) return;
  const auto stateOf = [&](int octet) { return c.GetStateByIp(LinkMachineIp(octet).toLatin1().constData()); };
  for (int k = 0; k < 4; ++k) {
    CDropButton& list = m_linkLists[size_t(k)];
    list.ResetContent();
    // Octet 0 means no machine at this place. That, or a machine without a state, gives one N/A
    // row; OnLinkOk looks the state up again and returns on null before it reads the row's data.
    const MachineState* S = T->linkOn[k] ? stateOf(T->linkOn[k]) : nullptr;
    if (!S) {
      list.AddString(QStringLiteral("N/A"));
      list.SetCurSel(0);
      continue;
    }
    const auto add = [&](int n, int part) {
      const InputRecord& in = S->inputs[size_t(n)];
      const int at = list.AddString(c.GetSourceLabel(in.IPBOARDSLOT, in.IPBOARDINDEX, S, part));
      // The row data holds the part above bit 8 and the input index in the low byte: part 2 of
      // input 5 is 2 * 256 + 5 = 517. OnLinkOk unpacks it and the second pass searches for it, so
      // all three places must keep this layout.
      list.SetItemData(at, std::uintptr_t(part << 8 | n));
      if (!in.HasSignal()) list.SetItemFlags(DROP_ENTRY_GREYED, at);
    };
    for (int n = 0; n < MachineState::kInputs; ++n) {
      const InputRecord& in = S->inputs[size_t(n)];
      // LINK inputs are left out, so a link cannot take its picture from another link.
      if (!in.IsPresent() || in.IPBOARDTYPE == kInputTypeLink) continue;
      add(n, 0);
      // A 4K input yields five rows, the whole as part 0 and its quarters as 1 to 4. A DP input
      // yields two, parts 0 and 1.
      if (in.IPBOARDTYPE == kInputType4K)
        for (int part = 1; part <= 4; ++part) add(n, part);
      else if (in.IPBOARDTYPE == kInputTypeDisplayPort)
        add(n, 1);
    }
    list.SetCurSel(0);
  }
  for (int p = 0; p < 4; ++p) {
    if (!T->linkOn[p]) continue;
    int q = -1;
    // Finds the list that belongs to the source machine of link p. Zero octets are skipped, so a
    // link without a source matches no list. If two links draw on the same machine they share its
    // list, and the later one's selection replaces the earlier.
    for (int k = 0; k < 4 && q < 0; ++k)
      if (T->linkOn[k] && T->linkOn[k] == T->linkMachineOctet[p]) q = k;
    const MachineState* S = stateOf(T->linkMachineOctet[p]);
    if (q < 0 || !S) continue;
    int n = -1;
    // The table names the source by slot and index, while the rows carry the input's index in that
    // machine's state, so it is translated first. If that fails the list stays on row 0.
    if (!c.FindInputIndexIn(T->linkSourceSlot[p], T->linkSourceIndex[p], n, S)) continue;
    SelectDropItemByData(&m_linkLists[size_t(q)], std::uint32_t(T->linkPart[p]) << 8 | std::uint32_t(n));
  }
}

// Renews just the grey flags from the present signals; rows and selection stay. The low byte of
// the row data gives the input, so part rows follow the signal of their whole input.
void ZEB_InputSetDlg::GreyLinkSourcesWithoutSignal(int k) {
  CSystemContext& c = GetSystemContext();
  const LinkTable* T = c.GetCurrentLinkTable();
  if (!T || CurrentIpv4().isEmpty() || k < 0 || k > 3) return;
  const MachineState* S = c.GetStateByIp(LinkMachineIp(T->linkOn[k]).toLatin1().constData());
  if (!S) return;
  CDropButton& list = m_linkLists[size_t(k)];
  for (int e = 0; e < list.GetCount(); ++e) {
    const int n = int(list.GetItemData(e) & 0xFF);
    if (n >= MachineState::kInputs) continue;
    list.SetItemFlags(S->inputs[size_t(n)].HasSignal() ? 0 : DROP_ENTRY_GREYED, e);
  }
}

void ZEB_InputSetDlg::ShowSelectedLinkList() {
  for (int k = 0; k < 4; ++k) {
    const bool show = m_machineSelected[size_t(k)] && m_linkListsOpen;
    m_linkLists[size_t(k)].setVisible(show);
    m_linkOk[size_t(k)].setVisible(show);
    if (m_machineSelected[size_t(k)]) GreyLinkSourcesWithoutSignal(k);
  }
}

void ZEB_InputSetDlg::OnOpenLinkLists() {
  m_linkInfo.hide();
  // Must be set before ShowSelectedLinkList, which shows a list only while this flag is on.
  m_linkListsOpen = 1;
  ShowSelectedLinkList();
  update(m_linkPanelBox.ToQRect());
}

void ZEB_InputSetDlg::OnMachineBox(int b) {
  if (GuardShown() || b < 0 || b > 3) return;
  m_machineSelected.fill(0);
  m_machineSelected[size_t(b)] = 1;
  ShowSelectedLinkList();
  update(m_linkPanelBox.ToQRect());
}

// Stores the chosen row as the source of the edited link, then notifies the linked machines. The
// box of machine k becomes the selected one even if a later check stops the store.
void ZEB_InputSetDlg::OnLinkOk(int k) {
  if (k < 0 || k > 3) return;
  // At most one other box can be selected, so the search ends at the first.
  for (int i = 0; i < 4; ++i)
    if (i != k && m_machineSelected[size_t(i)]) {
      m_machineSelected[size_t(i)] = 0;
      break;
    }
  m_machineSelected[size_t(k)] = 1;
  update(m_linkPanelBox.ToQRect());
  CSystemContext& c = GetSystemContext();
  LinkTable* T = c.GetCurrentLinkTable();
  const InputRecord* edited = Edited();
  if (!T || CurrentIpv4().isEmpty() || !edited) return;
  const MachineState* S = c.GetStateByIp(LinkMachineIp(T->linkOn[k]).toLatin1().constData());
  CDropButton& list = m_linkLists[size_t(k)];
  // The links are the inputs numbered 36 to 39: number 38 gives L = 2, drawn as LINK3. Any other
  // input falls outside 0 to 3 and is refused below.
  const int L = int(edited->inputNumber) - 36;
  if (!S || list.GetCurSel() < 0 || L < 0 || L > 3) return;
  const std::uintptr_t data = list.GetItemData(list.GetCurSel());
  const int n = int(data & 0xFF), part = int((data >> 8) & 0xFF);
  if (n >= MachineState::kInputs) return;
  T->linkSourceSlot[L] = S->inputs[size_t(n)].IPBOARDSLOT;
  T->linkSourceIndex[L] = S->inputs[size_t(n)].IPBOARDINDEX;
  T->linkPart[L] = std::uint8_t(part);
  T->linkMachineOctet[L] = T->linkOn[k];
  for (int i = 0; i < 4; ++i) {
    if (!T->linkOn[i]) continue;
    // The 32 bytes carry just the link index in front; the remaining 31 are filled with 0x55. The
    // new source is not among them.
    std::uint8_t d[32];
    std::fill(std::begin(d), std::end(d), std::uint8_t(0x55));
    d[0] = std::uint8_t(L);
    const QByteArray ip = LinkMachineIp(T->linkOn[i]).toLatin1();
    c.SendCommand(CMD_LINK_INPUT, d, ip.constData());
  }
}

// Draws one of two views. Closed, it shows the four link lines; open, it shows the line of the
// edited link, the four machine boxes and the column captions.
void ZEB_InputSetDlg::DrawLinkPanel(QPainter* p) {
  CSystemContext& c = GetSystemContext();
  const LinkTable* T = c.GetCurrentLinkTable();
  if (!m_linkGroupShown || !T) return;
  p->save();
  p->setPen(QPen(zeb::ToQColor(zeb::theme::kOutline), 2));
  p->setBrush(Qt::NoBrush);
  p->drawRoundedRect(m_linkPanelBox.ToQRect(), 10, 10);
  p->setBrush(zeb::ToQColor(zeb::theme::kEditBack));
  const auto text = [p](const Rect& r, const QString& s, zeb::ColorRef colour) {
    p->setPen(zeb::ToQColor(colour));
    p->drawText(r.ToQRect(), Qt::AlignCenter | Qt::TextSingleLine, s);
  };
  // The first list serves as the anchor for the caption. A fixed 150 by 20 box at its corner is
  // used instead of the control's own size.
  const Rect& list = m_linkLists[0].geometry().isValid()
                         ? Rect{m_linkLists[0].x(), m_linkLists[0].y(), m_linkLists[0].x() + 150, m_linkLists[0].y() + 20}
                         : Rect{};
  if (m_linkListsOpen) {
    const int w = p->fontMetrics().horizontalAdvance(g_uiTexts[146]);
    text({list.left - 5 - w, list.top, list.left - 5, list.bottom}, g_uiTexts[146], zeb::theme::kOrange);
    p->setPen(zeb::ToQColor(zeb::theme::kOutline));
    // The two dividers stand 5 pixels right of the link lines and of the machine boxes; x2 is also
    // the left edge of the last caption.
    const int x1 = m_linkLineBoxes[0].right + 5, x2 = m_machineBoxes[0].right + 5;
    p->drawLine(x1, m_linkPanelBox.top, x1, m_linkPanelBox.bottom - 1);
    p->drawLine(x2, m_linkPanelBox.top, x2, m_linkPanelBox.bottom - 1);
    text({m_machineBoxes[0].left + 2, m_linkPanelBox.top, m_machineBoxes[0].right, m_machineBoxes[0].top},
         g_uiTexts[147], zeb::theme::kOrange);
    text({x2, m_linkPanelBox.top, m_linkPanelBox.right, m_machineBoxes[0].top}, g_uiTexts[148], zeb::theme::kOrange);
  }
  const InputRecord* edited = Edited();
  if (edited && !CurrentIpv4().isEmpty()) {
    const int L = int(edited->inputNumber) - 36;
    for (int i = 0; i < 4; ++i) {
      if (!m_linkListsOpen || i == L) {
        p->setPen(QPen(zeb::ToQColor(zeb::theme::kOutline), 1));
        p->drawRoundedRect(m_linkLineBoxes[size_t(i)].ToQRect(), 10, 10);
        const QByteArray ip = LinkMachineIp(T->linkMachineOctet[i]).toLatin1();
        const MachineState* S = c.GetStateByIp(ip.constData());
        const QString line = QStringLiteral("LINK%1   |    From Machine-%2 IP:%3 Input:%4")
                                 .arg(i + 1)
                                 .arg(c.GetMachineNameByIp(ip.constData()), QString::fromLatin1(ip),
                                      c.GetSourceLabel(T->linkSourceSlot[i], T->linkSourceIndex[i], S, T->linkPart[i]));
        text(m_linkLineBoxes[size_t(i)], line, zeb::theme::kOrange);
      }
      if (m_linkListsOpen) {
        const bool sel = m_machineSelected[size_t(i)] != 0;
        p->setPen(QPen(zeb::ToQColor(sel ? zeb::theme::kOrange : zeb::theme::kOutline), 1));
        p->drawRoundedRect(m_machineBoxes[size_t(i)].ToQRect(), 10, 10);
        const QByteArray ip = LinkMachineIp(T->linkOn[i]).toLatin1();
        const QString label = T->linkOn[i] ? QStringLiteral("Machine-%1 IP:%2").arg(c.GetMachineNameByIp(ip.constData()), QString::fromLatin1(ip))
                                           : QStringLiteral("No Machine");
        text(m_machineBoxes[size_t(i)], label, sel ? zeb::theme::kOrange : zeb::theme::kLightText);
      }
    }
  }
  p->restore();
}
