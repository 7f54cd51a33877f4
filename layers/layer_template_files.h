#pragma once
// The template files of a machine: one INI file per kind in the machine's
// folder of the current project, section "LAYERTEMPID<n>" per template.
#include <QString>

#include "layers/layer_temp_cell.h"

namespace zeb::layers {

// The file of a kind for that machine; empty without a machine or a project
// (so nothing is ever written into the project folder itself).
QString TemplateFilePath(int kind, const QString& macText);

// Writes template `index` of `kind`: size/position and zoom templates with
// content write their keys in the fixed order, empty ones delete them (the
// section header stays); colour-key templates always write their 16 keys and
// never the name. Keys of outputs beyond the count stay, and are never read.
void WriteTemplate(const QString& file, int kind, int index, const LayerTempCell& cell);
// Reads a size/position or zoom template (the same keys).
void ReadRectsTemplate(const QString& file, int index, LayerTempCell& cell);
void ReadColorKeyTemplate(const QString& file, int index, LayerTempCell& cell);
// The name as entered (an empty name is written empty).
void WriteTemplateName(const QString& file, int index, const QString& name);

}  // namespace zeb::layers
