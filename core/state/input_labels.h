#pragma once
// Names of signal and board types and the labels of layer sources and inputs.
#include <QString>

#include <cstdint>

QString InputTypeName(int type, int connector);
QString BoardTypeName(int type);
// Label of a layer cell in the current state; empty without a current machine.
QString FormatLayerLabel(int layerNumber, uint8_t slot, uint8_t index, int part);
// "_IN:[ n ]" for the first input of the current state with that slot and index.
QString FormatInputTag(int ignored, uint8_t slot, uint8_t index);
