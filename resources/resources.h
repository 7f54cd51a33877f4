#pragma once
// Compiled-in images by type and integer id, as a Windows program finds its
// resources: Bytes("PNG", 156) is the encoded file of image 156.
#include <QByteArray>
#include <string_view>

namespace zeb::res {

// The encoded bytes of a resource ("PNG", "GIF", "BMP", "ICO"); empty when there is none.
QByteArray Bytes(std::string_view type, int id);

// The resource path of an image inside the Qt resource system (":/PNG/156").
QString Path(std::string_view type, int id);

}  // namespace zeb::res
