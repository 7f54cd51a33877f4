#pragma once
// The drop-down button, the program's replacement for the combo box: an
// owner-drawn button showing the current entry and a small triangle; a click
// opens a borderless popup list below it. Choosing an entry puts its text on
// the button and posts UM_DROP_SELECT (wParam = control id, lParam = index) to
// the button's parent. Entries have their own text colours and may be greyed.
#include <QAbstractButton>
#include <QFont>
#include <QListWidget>
#include <QPointer>
#include <QRect>
#include <cstdint>
#include <vector>

#include "core/color.h"
#include "ui/kitctl_messages.h"

class CDropButton;

struct DropEntry {
  zeb::ColorRef textColor = 0xD5D5D5;
  zeb::ColorRef selTextColor = 0;
  int flags = 0;  // 2 = greyed: shown, never highlighted, cannot be chosen
};
constexpr int DROP_ENTRY_GREYED = 2;

class CDropList : public QListWidget {
  Q_OBJECT
 public:
  explicit CDropList(QWidget* parent = nullptr);
  ~CDropList() override;

  int AddString(const QString& text);
  int InsertItem(const QString& text, int position, zeb::ColorRef textColor, zeb::ColorRef selTextColor);
  void ResetContent();
  void SetItemFlags(int flags, int index);
  void SetBkColor(zeb::ColorRef color);
  void SetSelColor(zeb::ColorRef color);
  void SetListFont(const QFont* font, bool redraw = true);
  void SetLastChoice(int index) { m_lastChoice = index; }
  int GetLastChoice() const { return m_lastChoice; }

  int GetCount() const { return m_count; }
  int GetCurSel() const { return currentRow(); }
  void SetCurSel(int index);
  int GetItemHeight() const { return m_itemHeight; }
  const DropEntry* Entry(int index) const;
  zeb::ColorRef BkColor() const { return m_bk; }
  zeb::ColorRef SelColor() const { return m_sel; }

  // The selection moved to another entry (LBN_SELCHANGE).
  Q_SIGNAL void SelChange();

 protected:
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  friend class DropItemDelegate;
  void Append(const QString& text, DropEntry entry);

  std::vector<DropEntry> m_entries;
  int m_count = 0;
  int m_lastChoice = 0;
  bool m_fontSet = false;
  QFont m_font;
  zeb::ColorRef m_bk = 0xFFFFFF;
  zeb::ColorRef m_sel = 0xEFF7F7;
  int m_itemHeight = 16;
  bool m_quiet = false;
};

// The popup below the button; it owns the list. It is a window of the
// button's own window (not of no owner), so a modal window it belongs to does
// not block it, and it goes when that window closes.
class CListWnd : public QWidget {
  Q_OBJECT
 public:
  explicit CListWnd(QWidget* owner = nullptr);
  ~CListWnd() override;

  bool CreatePopup(CDropButton* owner);
  CDropList* List() const { return m_list; }
  void HidePopup();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  void OnSelChange();

  CDropButton* m_owner = nullptr;
  CDropList* m_list = nullptr;
};

class CDropButton : public QAbstractButton, public zeb::MessageTarget {
  Q_OBJECT
 public:
  explicit CDropButton(QWidget* parent = nullptr);
  ~CDropButton() override;

  bool CreateButton(const QString& caption, const QRect& rect, QWidget* parent, unsigned id, zeb::ColorRef face,
                    zeb::ColorRef hoverFace, zeb::ColorRef text, zeb::ColorRef spare, const QFont* font,
                    zeb::ColorRef listBk);
  int AddString(const QString& text);
  void ResetContent();
  void SetItemFlags(int flags, int index);
  void SetCurSel(int index);
  int GetCurSel() const;
  int GetCount() const;
  void SetItemData(int index, std::uintptr_t data);
  std::uintptr_t GetItemData(int index) const;
  void SetListBkColor(zeb::ColorRef color);
  void SetListSelColor(zeb::ColorRef color);
  void SetFrameColor(zeb::ColorRef color);
  void SetDisabledColor(zeb::ColorRef color);
  CDropList* GetDropList() const;
  CListWnd* Popup() const { return m_popup; }
  bool IsCreated() const { return m_created; }
  bool IsHover() const { return m_hover; }
  const QRect& PopupRect() const { return m_popupRect; }

  void ShowDropList();

  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) override;

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  friend class CListWnd;
  void PointerAt(const QPoint& local, bool held);
  void OnPopupHidden();

  int m_popupWidth = 0;
  int m_maxDropHeight = 100;
  unsigned m_id = 0;
  bool m_created = false;
  bool m_hover = false;
  QRect m_popupRect;
  zeb::ColorRef m_frame = 0x1E1E1E;
  QFont m_font;
  zeb::ColorRef m_face = 0xCDD9DD;
  zeb::ColorRef m_hoverFace = 0xD9E5E9;
  zeb::ColorRef m_disabled = 0x2E2E2E;
  zeb::ColorRef m_text = 0;
  zeb::ColorRef m_spare = 0;
  CListWnd* m_popup = nullptr;
};

// Selects the first entry whose item data equals data, entry 0 when none does.
void SelectDropItemByData(CDropButton* button, std::uint32_t data);
// The first index whose item data equals data; -1 when none, or without a button.
int FindDropItemByData(CDropButton* button, std::uint32_t data);
