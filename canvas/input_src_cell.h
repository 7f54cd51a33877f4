#pragma once
// InputSrcCell: one tile of the inputs panel: a rounded box with the input's
// name, the user's name for it, its resolution or "NO SIGNAL", a big number
// label, a "Video On Ip" box, and either a picture (type icon or a file) or
// the input's live preview. The panel owns the tiles, fills in their texts,
// paints them (DrawCell) and attaches their previews to channels.
#include <QBrush>
#include <QString>

#include "canvas/show_static.h"
#include "core/rect.h"
#include "ui/image_utils.h"

class QPainter;
class QWidget;

class InputSrcCell {
 public:
  static constexpr std::uint32_t kSelected = 1;
  static constexpr std::uint32_t kHidden = 2;

  InputSrcCell();
  InputSrcCell(const zeb::Rect& rect, QWidget* parent);
  ~InputSrcCell();
  InputSrcCell(const InputSrcCell&) = delete;
  InputSrcCell& operator=(const InputSrcCell&) = delete;

  void Reinit(const zeb::Rect& rect, QWidget* parent);
  void SetSelectImage(unsigned id);
  void SetDeleteMarkImage(unsigned id);
  void SetTypeIcon(unsigned id);
  void SetPictureFile(const QString& path);
  void SetBrushes(const QBrush* tile, const QBrush* number);
  void LayoutCell(const zeb::Rect& rect);
  void DrawCell(QPainter* dc);

  void StartPreview();
  void StopPreview();
  void MovePreview(int dx, int dy);
  void SetPreviewCrop(const zeb::Rect& reference, const zeb::Rect& crop);

  void SetName(const QString& t) { m_name = t; }
  void SetRemark(const QString& t) { m_remark = t; }
  void SetSignalText(const QString& t) { m_signal = t; }
  void SetNumberText(const QString& t) { m_number = t; }
  const QString& GetName() const { return m_name; }
  const QString& GetRemark() const { return m_remark; }
  const QString& GetSignalText() const { return m_signal; }
  const QString& GetNumberText() const { return m_number; }
  void SetVideoOnIp(bool on) { m_videoOnIp = on ? 1 : 0; }
  bool IsVideoOnIp() const { return m_videoOnIp != 0; }
  void ShowDeleteMark(bool on);
  ShowStatic* GetPreview() { return &m_preview; }
  void ShowPreview(bool show) { m_preview.ShowSdlWindow(show); }
  bool IsPreviewShown() const { return m_preview.m_active != 0; }
  const zeb::Rect& GetCellRect() const { return m_cellRect; }
  void SetFlags(std::uint32_t flags) { m_flags = flags; }
  std::uint32_t GetFlags() const { return m_flags; }

  // Layout results (tile's parent coordinates).
  const zeb::Rect& PictureArea() const { return m_picture; }
  const zeb::Rect& FirstTextBox() const { return m_text1; }
  const zeb::Rect& SecondTextBox() const { return m_text2; }
  const zeb::Rect& ThirdTextBox() const { return m_text3; }
  const zeb::Rect& NumberBox() const { return m_numberBox; }
  const zeb::Rect& VideoOnIpBox() const { return m_videoBox; }
  const zeb::Rect& DeleteMarkBox() const { return m_deleteBox; }
  zeb::SdlHost* Window() const { return m_window; }

  // The largest picture a tile keeps of its file (pixels); larger ones are scaled down.
  static constexpr int kShownPictureWidth = 640;
  static constexpr int kShownPictureHeight = 360;
  // Bytes held for the picture: encoded bytes and the decoded picture.
  qint64 PictureBytesHeld() const {
    return m_pictureImage.memory.size() + (m_pictureImage.image ? m_pictureImage.image->sizeInBytes() : 0);
  }

 private:
  void CreateWindow(const zeb::Rect& rect, QWidget* parent);
  bool HasPicture() const { return m_pictureImage.image != nullptr; }

  std::uint32_t m_flags = 0;
  zeb::Rect m_picture;
  zeb::Rect m_text1;
  zeb::Rect m_text2;
  zeb::Rect m_spare;
  zeb::Rect m_cellRect;
  zeb::Rect m_text3;
  zeb::Rect m_numberBox;
  zeb::Rect m_videoBox;
  zeb::Rect m_deleteBox;
  QString m_name;
  QString m_remark;
  QString m_signal;
  QString m_number;
  const QBrush* m_tileBrush = nullptr;
  const QBrush* m_numberBrush = nullptr;
  ImageHolder m_selectImage;
  unsigned m_selectImageId = 0;  // the selection picture not decoded yet
  ImageHolder m_pictureImage;
  ImageHolder m_deleteImage;
  ShowStatic m_preview;
  std::uint8_t m_videoOnIp = 0;
  unsigned m_typeIcon = 0;
  std::uint8_t m_pictureFromFile = 0;
  std::uint8_t m_deleteShown = 0;
  zeb::SdlHost* m_window = nullptr;  // the tile's own window: the preview's host
};
