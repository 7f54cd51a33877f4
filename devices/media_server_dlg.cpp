// The media-server page.
#include "devices/media_server_dlg.h"

#include <QMouseEvent>
#include <QPainter>

#include "core/log.h"
#include "core/text/ui_texts.h"
#include "devices/device_ids.h"
#include "devices/device_set_dlg.h"
#include "devices/server_scenes_dlg.h"
#include "ui/gdi_paint.h"
#include "ui/gdip_button.h"

using namespace zeb;

namespace {

constexpr int kTileMinWidth = 205, kTileMinHeight = 120, kGap = 10;

// One device's tile: name, type, addresses, the state mark (green connected,
// red not), a frame when selected.
class DeviceTile : public QWidget {
 public:
  DeviceTile(ZEB_MediaServerDlg* page, int index) : QWidget(page), page_(page), index_(index) {}
  void paintEvent(QPaintEvent*) override {
    const DeviceRecord& r = GetDeviceTable()[std::size_t(index_)];
    QPainter p(this);
    p.fillRect(rect(), QColor(0x30, 0x30, 0x30));
    p.fillRect(rect().adjusted(2, 2, -2, -2), QColor(0x10, 0x10, 0x10));
    if (page_->SelectedDevice() == index_) {
      p.setPen(QPen(QColor(0xEF, 0x9C, 0x00), 2));
      p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(r.connected ? QColor(0x30, 0xC0, 0x40) : QColor(0xC0, 0x30, 0x30));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRect(width() - 30, 10, 18, 18));
    p.setPen(QColor(0xEB, 0xEB, 0xEB));
    const QString type = r.type == DEVICE_MEDIA_SERVER ? QStringLiteral("ZEB_SERVER") : QStringLiteral("Custom");
    const QString proto = r.protocol == DEVICE_TCP ? QStringLiteral("TCP") : QStringLiteral("UDP");
    const QStringList lines = {r.name, type + QStringLiteral("  ") + proto,
                               QString::fromLatin1(r.ip) + QStringLiteral(" : ") + QString::number(r.port),
                               QString::fromLatin1(r.localIp) + QStringLiteral(" : ") + QString::number(r.localPort)};
    int y = 10;
    for (const QString& l : lines) {
      p.drawText(QRect(10, y, width() - 50, 22), Qt::AlignLeft | Qt::AlignVCenter, l);
      y += 24;
    }
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) page_->SelectDevice(index_);
  }

 private:
  ZEB_MediaServerDlg* page_;
  int index_;
};

}  // namespace

ZEB_MediaServerDlg::ZEB_MediaServerDlg(QWidget* parent, MessageTarget* owner)
    : MBaseDialog(IDD, parent, 0, 158, false, 0, true, false), m_owner(owner) {
  m_cellSlots.fill(-1);
  m_core.SetOwner(owner);
}

ZEB_MediaServerDlg::~ZEB_MediaServerDlg() { m_core.SetSceneBrowser(nullptr); }

bool ZEB_MediaServerDlg::OnInitDialog() {
  MBaseDialog::OnInitDialog();
  ApplyChildFont();
  CreateTitleButtons();
  setMinimumSize(kMinWidth, kMinHeight);
  const int captions[] = {265, 266, 267};
  for (int i = 0; i < 3; ++i) {
    auto* b = new CGdipButton(this);
    b->Create(g_uiTexts[captions[i]], Rect{0, 0, 10, 10}, this, IDC_ADD_DEVICE + i);
    b->LoadNormalImage(170);
    b->SetTextColor(0x009CEF);
    const int id = IDC_ADD_DEVICE + i;
    connect(b, &QAbstractButton::clicked, this, [this, id] { OnButton(id); });
    m_buttons[std::size_t(i)] = b;
  }
  m_setupDlg = std::make_unique<ZEB_DeviceSetDlg>(this);
  m_setupDlg->Create();
  m_scenesDlg = std::make_unique<ZEB_ServerScenceDlg>(this, &m_core, m_owner);
  m_scenesDlg->Create();
  m_core.SetSceneBrowser(m_scenesDlg.get());
  m_core.InstallLinkStateHook();
  connect(&m_core, &MediaServerCore::DeviceStateChanged, this, [this](int i) {
    if (QWidget* t = m_tiles[std::size_t(i)]) t->update();
  });
  resize(kMinWidth, kMinHeight);
  return true;
}

void ZEB_MediaServerDlg::ShowPanel(bool show) {
  MBaseDialog::ShowPanel(show);
  if (!show && m_setupDlg) m_setupDlg->ShowPanel(false);
}

CGdipButton* ZEB_MediaServerDlg::Button(int id) const {
  const int i = id - IDC_ADD_DEVICE;
  return i >= 0 && i < 3 ? m_buttons[std::size_t(i)] : nullptr;
}

LRESULT ZEB_MediaServerDlg::HandleMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case UM_ADD_DEVICE: {
      if (!wParam) return 0;
      const int index = m_core.AddDevice(*reinterpret_cast<const DeviceRecord*>(wParam));
      if (index >= 0) RebuildTiles();
      return index;
    }
    case UM_DEVICE_FILE: {
      const auto* path = reinterpret_cast<const QString*>(lParam);
      if (int(wParam) == DEVFILE_CLEAR) {
        ClearDevices();
        return 1;
      }
      if (!path) return 0;
      if (int(wParam) == DEVFILE_LOAD) return LoadFile(*path) ? 1 : 0;
      if (int(wParam) == DEVFILE_SAVE) return SaveFile(*path) ? 1 : 0;
      return 0;
    }
    case UM_SEND_SERVER_REQUEST:
    case UM_UPDATE_SERVER_INFO:
    case UM_DEVICE_AUTO_INQUIRE:
    case UM_DEVICE_SHOW_SCENES:
      return m_core.HandleMessage(msg, wParam, lParam);
    default:
      return MBaseDialog::HandleMessage(msg, wParam, lParam);
  }
}

void ZEB_MediaServerDlg::OnButton(int id) {
  switch (id) {
    case IDC_ADD_DEVICE:
      m_setupDlg->ShowPanel(true);
      m_setupDlg->raise();
      return;
    case IDC_DEL_DEVICE:
      if (m_selected < 0 || !m_core.HasDevice(m_selected)) return;
      m_core.RemoveDevice(m_selected);
      m_selected = -1;
      RebuildTiles();
      return;
    case IDC_DEL_ALL_DEVICES:
      for (int i = 0; i < kDeviceCount; ++i) m_core.RemoveDevice(i);
      m_selected = -1;
      RebuildTiles();
      return;
    default:
      return;
  }
}

void ZEB_MediaServerDlg::SelectDevice(int index) {
  m_selected = m_core.HasDevice(index) ? index : -1;
  for (QWidget* t : m_tiles)
    if (t) t->update();
}

bool ZEB_MediaServerDlg::LoadFile(const QString& path) {
  if (!LoadDeviceFile(path, GetDeviceTable(), m_cellSlots)) return false;
  m_selected = -1;
  m_core.AdoptTable();
  RebuildTiles();
  return true;
}

bool ZEB_MediaServerDlg::SaveFile(const QString& path) { return SaveDeviceFile(path, GetDeviceTable(), m_cellSlots); }

void ZEB_MediaServerDlg::ClearDevices() {
  for (DeviceRecord& r : GetDeviceTable()) {
    r.active = false;
    r.connected = false;
    r.commands.clear();
  }
  m_cellSlots.fill(-1);
  m_selected = -1;
  m_core.AdoptTable();
  RebuildTiles();
}

void ZEB_MediaServerDlg::RebuildTiles() {
  for (int i = 0; i < kDeviceCount; ++i) {
    QWidget*& t = m_tiles[std::size_t(i)];
    const bool want = m_core.HasDevice(i);
    if (want && !t) {
      t = new DeviceTile(this, i);
      t->show();
    } else if (!want && t) {
      delete t;
      t = nullptr;
    }
  }
  LayoutDevicePane();
  update();
}

void ZEB_MediaServerDlg::LayoutDevicePane() {
  const int contentLeft = 4, contentTop = 36;
  const int contentWidth = width() - 8, contentHeight = height() - 40;
  const int tileW = std::max(kTileMinWidth, (contentWidth / 2 - 30) / 3);
  const int tileH = std::max(kTileMinHeight, (contentHeight - 80) / 8);
  int slot = 0;
  auto place = [&](int s) {
    return QPoint(contentLeft + kGap + (s % 3) * (tileW + kGap), contentTop + kGap + (s / 3) * (tileH + kGap));
  };
  for (QWidget* t : m_tiles) {
    if (!t) continue;
    t->setGeometry(QRect(place(slot++), QSize(tileW, tileH)));
  }
  const QPoint at = place(slot);
  const int bh = (tileH - 20) / 3;
  for (int i = 0; i < 3; ++i)
    if (m_buttons[std::size_t(i)]) m_buttons[std::size_t(i)]->setGeometry(at.x(), at.y() + i * (bh + kGap), 156, bh);
}

void ZEB_MediaServerDlg::resizeEvent(QResizeEvent* e) {
  MBaseDialog::resizeEvent(e);
  LayoutDevicePane();
  const QRect content = rect().adjusted(4, 36, -4, -4);
  if (m_setupDlg) m_setupDlg->move(mapToGlobal(content.center() - QPoint(325, 250)));
}

void ZEB_MediaServerDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  DrawTitleBar(&p, g_uiTexts[187], 0);
  FillBackground(&p, true);
  p.setPen(QColor(0x80, 0x80, 0x80));
  const int x = (width() - 8) / 2;
  p.drawLine(x, 0, x, height());
}
