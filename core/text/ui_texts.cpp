/*
 * Holds the English user interface texts in a constant table and gives access to them in two ways:
 * UiTextEnglish reads the table itself, and g_uiTexts is a changeable array that starts as a copy
 * of it. A text is known just by its position, so the number after each entry is its index and
 * must stay true. An entry inserted or removed in the middle shifts the later ones and makes
 * callers show the wrong text; new texts belong at the end. Adding one takes three matching
 * changes: the table, the initializer list of g_uiTexts and kUiTextCount.
 */
#include "core/text/ui_texts.h"

namespace {

// English texts, exactly as shown (blanks and spellings included).
const char16_t* const kEnglish[kUiTextCount] = {
    u"Aux Output Clone Main Output",  // 0
    u"Recover Aux Output?",  // 1
    u"Activate Aux Output Clone Main Output?",  // 2
    u"Click Output Activate Clone Main",  // 3
    u"Multi Preview",  // 4
    u"OSD Windows Have Overlapping!",  // 5
    u"Label Is Empty",  // 6
    u"Delete The Label?",  // 7
    u"Please Select A Label",  // 8
    u"Delete All Labels?",  // 9
    u"Illegal Input",  // 10
    u"Select Label Color",  // 11
    u"PROGRAM",  // 12
    u"PREVIEW",  // 13
    u"AUX PGM",  // 14
    u"AUX PVW",  // 15
    u"INPUT PVW PAGE EDIT",  // 16
    u"Add Label",  // 17
    u"Delete Label",  // 18
    u"Modify Label",  // 19
    u"Delete All Labels",  // 20
    u"SAVE PVW USER 1",  // 21
    u"SAVE PVW USER 2",  // 22
    u"SAVE PVW USER 3",  // 23
    u"The Layer Zoom Is Off",  // 24
    u"The Layers Zoom Are Off",  // 25
    u"Aux Setting",  // 26
    u"Send Output Data",  // 27
    u"Copy Program Data To Preview?",  // 28
    u"Output Edit",  // 29
    u"Layer Edit",  // 30
    u"Aux Loop",  // 31
    u"Clear Layer",  // 32
    u"Clear  All  Layer",  // 33
    u"Send Data",  // 34
    u"Top",  // 35
    u"Bottom",  // 36
    u"Layout",  // 37
    u"Copy Program Data",  // 38
    u"Background",  // 39
    u"Save Background TimeOut",  // 40
    u"Clear All Background?",  // 41
    u"Download Background",  // 42
    u"The Extern Screen Is Off",  // 43
    u"Save Background",  // 44
    u"Check All Background",  // 45
    u"Reload All Background",  // 46
    u"No Ethernet Video,Can't Check Background",  // 47
    u"Save BKG",  // 48
    u"Load BKG",  // 49
    u"Clear All BKG",  // 50
    u"Check All BKG",  // 51
    u"ReLoad All BKG",  // 52
    u"Rename BKG",  // 53
    u"Edge Blending",  // 54
    u"Left To Right",  // 55
    u"Right To Left",  // 56
    u"Top To Bottom",  // 57
    u"Bottom To Top",  // 58
    u"Color Keyer",  // 59
    u"Layer Key",  // 60
    u"LAYER TEMPLATE",  // 61
    u" The Topmost layer In Output Area, Color Keyer Is Valid",  // 62
    u"Custom Lock Machine Logo",  // 63
    u"Delete The Logo?",  // 64
    u"Select The Machine?",  // 65
    u"Inquire Machine Information",  // 66
    u"Destination",  // 67
    u"Searching Machine...",  // 68
    u"Group",  // 69
    u"All Destinations",  // 70
    u"HPOS",  // 71
    u"VPOS",  // 72
    u"HSIZE",  // 73
    u"VSIZE",  // 74
    u"Transition Effect",  // 75
    u"Download Effect Image",  // 76
    u"Auto Calculate Effect Area Data?",  // 77
    u"Reset Effect Area Data?",  // 78
    u"Current Effect Is AllOutput Mosaic",  // 79
    u"Current Effect Is Single Output",  // 80
    u"Current Effect Is Advance ",  // 81
    u"Output Port Transition Effect",  // 82
    u"All Output",  // 83
    u"Advance",  // 84
    u"Rename",  // 85
    u"Confirm",  // 86
    u"Auto Set Group Output Area",  // 87
    u"Reset Group Output Area",  // 88
    u"Add All Output To Group",  // 89
    u"Browse Image File",  // 90
    u"Set Effect Data...",  // 91
    u"Update Program",  // 92
    u"Erase Failed",  // 93
    u"Update Program Success,Will Restart The Switcher Server System",  // 94
    u"Update Program Failed",  // 95
    u"Update Ip Video Board",  // 96
    u"Keyboard Detection Complete",  // 97
    u"Keyboard Detection",  // 98
    u"Keyboard Detection Error",  // 99
    u"Factory Menu",  // 100
    u"Update Timeout",  // 101
    u"Tbar  Adjustment Complete",  // 102
    u"Keyboard  Detection Timeout",  // 103
    u"Change To Update Mode? ",  // 104
    u"Update Mode",  // 105
    u"Will Reboot Switcher Server System? ",  // 106
    u"Update OLed ?",  // 107
    u"Erase OLed Program",  // 108
    u"Update Ip Video Output Board ?",  // 109
    u"Update Ip Video Output Board Program",  // 110
    u"No Ip Video Update File",  // 111
    u"Don't Detect U Disk",  // 112
    u"Exit Update Mode",  // 113
    u"Select Update File",  // 114
    u"TBar Adjustment? Continuously switch T-Bar 3 Times within 10 Seconds",  // 115
    u"Continuously switch T-Bar 3 Times within 10 Seconds",  // 116
    u"Password Error",  // 117
    u"Factory Reset? Need Restart Destination Machine",  // 118
    u"Need Restart Destination Machine",  // 119
    u"Exit Server",  // 120
    u"Set Update Mode For Update Switcher Server",  // 121
    u"Select OLed Update File:",  // 122
    u"Select Keyboard Update File:",  // 123
    u"Select Usb Keyboard Update File:",  // 124
    u"Ip Video OutputBoard Update",  // 125
    u"Select SoftWare Update File:",  // 126
    u"Update",  // 127
    u"TBar Adjustment",  // 128
    u"Factory Reset",  // 129
    u"Touch Screen Calibration",  // 130
    u"Network Setting",  // 131
    u"Erase Keyboard Program",  // 132
    u"Erase USB Keyboard Program",  // 133
    u"Send file failed",  // 134
    u"Filesize Failed",  // 135
    u"Update Success,need Restart Machine",  // 136
    u"Not Recv  The Result",  // 137
    u"send Start failed",  // 138
    u"Can't Connect The Ip Video Board",  // 139
    u"Input Setting",  // 140
    u"Set Edid Data...",  // 141
    u"VGA Auto Adjustment...",  // 142
    u"VGA ADC Calibrate? Check Test Pattern Is Correct.",  // 143
    u"VGA ADC Calibrate...",  // 144
    u"OK",  // 145
    u"Input Srouce:",  // 146
    u"Select Machine:",  // 147
    u"Select Input Srouce:",  // 148
    u"Input Edit",  // 149
    u"Reset Page Input Info ? ",  // 150
    u"Page",  // 151
    u"Inputs/Page",  // 152
    u"Click Video OnOff?",  // 153
    u"Exceeded The Maximum Number Of Previews",  // 154
    u"Input Srouce No Signal!",  // 155
    u"Inputs",  // 156
    u"Layers Setting",  // 157
    u"Layers Template",  // 158
    u"Load Data...",  // 159
    u"Clear The Data?",  // 160
    u"Clear All Data?",  // 161
    u"Layer Size Position",  // 162
    u"Layer Zoom",  // 163
    u"Layer ColorKeyer",  // 164
    u"Page:",  // 165
    u"Load",  // 166
    u"Save",  // 167
    u"Save All",  // 168
    u"Rename",  // 169
    u"Clear",  // 170
    u"Clear All",  // 171
    u"Layers Are Locked!!",  // 172
    u"The Same Postion Is Already A Layer,Continue?",  // 173
    u"The Number Of Layers Exceeded The Limit Of Screen",  // 174
    u"Message Box",  // 175
    u"The Layer Key Is",  // 176
    u"Misc Setting",  // 177
    u"Exit System",  // 178
    u"Shut Down Machine?",  // 179
    u"shutdown Failed...",  // 180
    u"Keyboard",  // 181
    u"AUX Preview",  // 182
    u"Machine Info.",  // 183
    u"Factory Menu",  // 184
    u"Aux Clone Main",  // 185
    u"Extern Software",  // 186
    u"Media Server",  // 187
    u"SoftWare Exit",  // 188
    u"Shut Down",  // 189
    u"Custom Logo",  // 190
    u"Preferences",  // 191
    u"Oled 1 Is Offline,Connect It?",  // 192
    u"Oled 2 Is Offline,Connect It?",  // 193
    u"Keyboard Is Offline,Connect It?",  // 194
    u"Keyboard Unconnected ",  // 195
    u"Machine Is Offline",  // 196
    u"Machine Hardware Error",  // 197
    u"Save Project Ok",  // 198
    u"Network Setting",  // 199
    u"Set Network...",  // 200
    u"Change NetWork Success,Will Restart The Switcher Server System",  // 201
    u"Output Setting",  // 202
    u"Password",  // 203
    u"Preferences",  // 204
    u"Preview OSD follows keyboard MAIN AUX switch",  // 205
    u"Copy Layers Centered on Output Screens ",  // 206
    u"Loading Preset",  // 207
    u"Load Preset",  // 208
    u"Take",  // 209
    u"Presets",  // 210
    u"Please Select Save Main Or Aux?",  // 211
    u"Save Preset Failed!",  // 212
    u"Save Preset Failed,Please Check The Group Machine",  // 213
    u"Save Preset",  // 214
    u"Clear Preset",  // 215
    u"Clear All Presets",  // 216
    u"Rename Preset",  // 217
    u"PROJECT",  // 218
    u"Export Projects Completion",  // 219
    u"Import Projects Completion",  // 220
    u"No Project Files",  // 221
    u"Delete The Project",  // 222
    u"Delete All Projects",  // 223
    u"Send Project Data To Destination",  // 224
    u"The Project is Exist",  // 225
    u"The Project isn't Exist",  // 226
    u"The Project Is Empty",  // 227
    u"The Project is Exist,Overwrite this file?",  // 228
    u"Sending Machine Data!",  // 229
    u"Import Project...",  // 230
    u"Export Project...",  // 231
    u"Keyboard Init Error,Restart Switcher Machine",  // 232
    u"Inquire Machine Data Timeout",  // 233
    u"Inquire Machine Data",  // 234
    u"Dialogs Auto Adaptation...",  // 235
    u"OUTPUT",  // 236
    u"LAYER",  // 237
    u"MISC",  // 238
    u"Deteced The U Disk,Search The Update File...",  // 239
    u"The Layer Zoom Is Invalid",  // 240
    u"Select",  // 241
    u"Machine Information",  // 242
    u"NO.",  // 243
    u"Board Slot",  // 244
    u"Board Type",  // 245
    u"Board Version",  // 246
    u"Board Temperature",  // 247
    u"Board Electrical State",  // 248
    u"Board Hardware Status",  // 249
    u"Rename WorkSpace",  // 250
    u"Project List",  // 251
    u"Project",  // 252
    u"Destination",  // 253
    u"Presets",  // 254
    u"Inputs",  // 255
    u"Aux Setting",  // 256
    u"Transition Effect",  // 257
    u"Color Keyer",  // 258
    u"Background",  // 259
    u"Project Name",  // 260
    u"BKG",  // 261
    u"COLOR",  // 262
    u"Show Language",  // 263
    u"Whether to connect the device ?",  // 264
    u"Add Device",  // 265
    u"Del Device",  // 266
    u"Del All Devices",  // 267
    u"Add Command",  // 268
    u"Auto Sort",  // 269
    u"Device Setting",  // 270
    u"Device Ip is illegal",  // 271
    u"Device Command",  // 272
    u"Delete The Configure File",  // 273
    u"Delete All Configure Files",  // 274
    u"The Configure File is Exist",  // 275
    u"The Configure File isn't Exist",  // 276
    u"The Configure File Is Empty",  // 277
    u"The Configure File is Exist,Overwrite this file?",  // 278
    u"Save Configure File Ok",  // 279
    u"File List",  // 280
    u"Edit Command",  // 281
    u"Edit Mode",  // 282
    u"Scences",  // 283
    u"Inquire Server Scenes",  // 284
    u"Inquire Server Scenes TimeOut",  // 285
    u"Play",  // 286
    u"Pause",  // 287
    u"Stop",  // 288
    u"Loop Playback",  // 289
    u"List Play",  // 290
    u"Lock",  // 291
    u"Sync Data",  // 292
    u"Have The Same IP Address As The External Device",  // 293
    u"Have The Same Device Name As The External Device",  // 294
    u"Export DumpFile",  // 295
    u"Export File Completion",  // 296
    u"Export Projects Failed",  // 297
    u"Import Projects Failed",  // 298
    u"Save Project Failed",  // 299
    u"Change NetWork Failed",  // 300
    u"Export File Failed",  // 301
    u"Open Project Failed",  // 302
    u"Delete Project Failed",  // 303
    u"The Configure File Name is illegal",  // 304
    u"Save Configure File Failed",  // 305
    u"Import Configure Files Completion",  // 306
    u"Export Configure Files Completion",  // 307
    u"No Configure Files",  // 308
    u"The project file could not be read. The current project stays open.",  // 309
    u"The project file is larger than any project can be. The current project stays open.",  // 310
    u"The project was made for other output boards than this machine's. The current project stays open.",  // 311
    u"The project was made for other inputs than this machine's. The current project stays open.",  // 312
    u"No dump files to export",  // 313
};

}  // namespace

// Builds the string from the constant table on each call, so the result is the English text even
// after the same entry of g_uiTexts has been overwritten. The table holds just pointers to
// literals and is ready before any constructor runs, so this also works from the initializer of a
// global object in another source file. Some texts occur under more than one number, for example
// "Rename" at 85 and 169, so a text cannot be turned back into one index.
QString UiTextEnglish(int n) {
  // Numbers outside the table, negative ones included, give an empty string instead of reading
  // past the array. The entries written in the table all have text, so callers can take an empty
  // result as a number without a text. The valid range follows kUiTextCount: the last index is one
  // less than the count.
  if (n < 0 || n >= kUiTextCount) return {};
  // No length is passed, so fromUtf16 reads up to the zero that ends the literal and copies the
  // characters into the new string. Blanks at the start or end are kept, such as the leading one
  // of entry 62 and the trailing one of entry 81; code that compares or measures these texts must
  // allow for them.
  return QString::fromUtf16(kEnglish[n]);
}

// The current texts by number, filled with English at program start so that an entry shows
// something sensible until it is replaced. These strings are built at run time, and the order
// between source files is not fixed: the initializer of a global in another file may still find
// them empty and should use UiTextEnglish. The array is writable and has no lock here, so
// replacing an entry while another thread reads it needs coordination by the callers. Indexing it
// has no range check, unlike UiTextEnglish. If kUiTextCount grows without a new line below, the
// extra entry compiles and stays an empty string; too many lines for the count do not compile.
QString g_uiTexts[kUiTextCount] = {
    QString::fromUtf16(kEnglish[0]),
    QString::fromUtf16(kEnglish[1]),
    QString::fromUtf16(kEnglish[2]),
    QString::fromUtf16(kEnglish[3]),
    QString::fromUtf16(kEnglish[4]),
    QString::fromUtf16(kEnglish[5]),
    QString::fromUtf16(kEnglish[6]),
    QString::fromUtf16(kEnglish[7]),
    QString::fromUtf16(kEnglish[8]),
    QString::fromUtf16(kEnglish[9]),
    QString::fromUtf16(kEnglish[10]),
    QString::fromUtf16(kEnglish[11]),
    QString::fromUtf16(kEnglish[12]),
    QString::fromUtf16(kEnglish[13]),
    QString::fromUtf16(kEnglish[14]),
    QString::fromUtf16(kEnglish[15]),
    QString::fromUtf16(kEnglish[16]),
    QString::fromUtf16(kEnglish[17]),
    QString::fromUtf16(kEnglish[18]),
    QString::fromUtf16(kEnglish[19]),
    QString::fromUtf16(kEnglish[20]),
    QString::fromUtf16(kEnglish[21]),
    QString::fromUtf16(kEnglish[22]),
    QString::fromUtf16(kEnglish[23]),
    QString::fromUtf16(kEnglish[24]),
    QString::fromUtf16(kEnglish[25]),
    QString::fromUtf16(kEnglish[26]),
    QString::fromUtf16(kEnglish[27]),
    QString::fromUtf16(kEnglish[28]),
    QString::fromUtf16(kEnglish[29]),
    QString::fromUtf16(kEnglish[30]),
    QString::fromUtf16(kEnglish[31]),
    QString::fromUtf16(kEnglish[32]),
    QString::fromUtf16(kEnglish[33]),
    QString::fromUtf16(kEnglish[34]),
    QString::fromUtf16(kEnglish[35]),
    QString::fromUtf16(kEnglish[36]),
    QString::fromUtf16(kEnglish[37]),
    QString::fromUtf16(kEnglish[38]),
    QString::fromUtf16(kEnglish[39]),
    QString::fromUtf16(kEnglish[40]),
    QString::fromUtf16(kEnglish[41]),
    QString::fromUtf16(kEnglish[42]),
    QString::fromUtf16(kEnglish[43]),
    QString::fromUtf16(kEnglish[44]),
    QString::fromUtf16(kEnglish[45]),
    QString::fromUtf16(kEnglish[46]),
    QString::fromUtf16(kEnglish[47]),
    QString::fromUtf16(kEnglish[48]),
    QString::fromUtf16(kEnglish[49]),
    QString::fromUtf16(kEnglish[50]),
    QString::fromUtf16(kEnglish[51]),
    QString::fromUtf16(kEnglish[52]),
    QString::fromUtf16(kEnglish[53]),
    QString::fromUtf16(kEnglish[54]),
    QString::fromUtf16(kEnglish[55]),
    QString::fromUtf16(kEnglish[56]),
    QString::fromUtf16(kEnglish[57]),
    QString::fromUtf16(kEnglish[58]),
    QString::fromUtf16(kEnglish[59]),
    QString::fromUtf16(kEnglish[60]),
    QString::fromUtf16(kEnglish[61]),
    QString::fromUtf16(kEnglish[62]),
    QString::fromUtf16(kEnglish[63]),
    QString::fromUtf16(kEnglish[64]),
    QString::fromUtf16(kEnglish[65]),
    QString::fromUtf16(kEnglish[66]),
    QString::fromUtf16(kEnglish[67]),
    QString::fromUtf16(kEnglish[68]),
    QString::fromUtf16(kEnglish[69]),
    QString::fromUtf16(kEnglish[70]),
    QString::fromUtf16(kEnglish[71]),
    QString::fromUtf16(kEnglish[72]),
    QString::fromUtf16(kEnglish[73]),
    QString::fromUtf16(kEnglish[74]),
    QString::fromUtf16(kEnglish[75]),
    QString::fromUtf16(kEnglish[76]),
    QString::fromUtf16(kEnglish[77]),
    QString::fromUtf16(kEnglish[78]),
    QString::fromUtf16(kEnglish[79]),
    QString::fromUtf16(kEnglish[80]),
    QString::fromUtf16(kEnglish[81]),
    QString::fromUtf16(kEnglish[82]),
    QString::fromUtf16(kEnglish[83]),
    QString::fromUtf16(kEnglish[84]),
    QString::fromUtf16(kEnglish[85]),
    QString::fromUtf16(kEnglish[86]),
    QString::fromUtf16(kEnglish[87]),
    QString::fromUtf16(kEnglish[88]),
    QString::fromUtf16(kEnglish[89]),
    QString::fromUtf16(kEnglish[90]),
    QString::fromUtf16(kEnglish[91]),
    QString::fromUtf16(kEnglish[92]),
    QString::fromUtf16(kEnglish[93]),
    QString::fromUtf16(kEnglish[94]),
    QString::fromUtf16(kEnglish[95]),
    QString::fromUtf16(kEnglish[96]),
    QString::fromUtf16(kEnglish[97]),
    QString::fromUtf16(kEnglish[98]),
    QString::fromUtf16(kEnglish[99]),
    QString::fromUtf16(kEnglish[100]),
    QString::fromUtf16(kEnglish[101]),
    QString::fromUtf16(kEnglish[102]),
    QString::fromUtf16(kEnglish[103]),
    QString::fromUtf16(kEnglish[104]),
    QString::fromUtf16(kEnglish[105]),
    QString::fromUtf16(kEnglish[106]),
    QString::fromUtf16(kEnglish[107]),
    QString::fromUtf16(kEnglish[108]),
    QString::fromUtf16(kEnglish[109]),
    QString::fromUtf16(kEnglish[110]),
    QString::fromUtf16(kEnglish[111]),
    QString::fromUtf16(kEnglish[112]),
    QString::fromUtf16(kEnglish[113]),
    QString::fromUtf16(kEnglish[114]),
    QString::fromUtf16(kEnglish[115]),
    QString::fromUtf16(kEnglish[116]),
    QString::fromUtf16(kEnglish[117]),
    QString::fromUtf16(kEnglish[118]),
    QString::fromUtf16(kEnglish[119]),
    QString::fromUtf16(kEnglish[120]),
    QString::fromUtf16(kEnglish[121]),
    QString::fromUtf16(kEnglish[122]),
    QString::fromUtf16(kEnglish[123]),
    QString::fromUtf16(kEnglish[124]),
    QString::fromUtf16(kEnglish[125]),
    QString::fromUtf16(kEnglish[126]),
    QString::fromUtf16(kEnglish[127]),
    QString::fromUtf16(kEnglish[128]),
    QString::fromUtf16(kEnglish[129]),
    QString::fromUtf16(kEnglish[130]),
    QString::fromUtf16(kEnglish[131]),
    QString::fromUtf16(kEnglish[132]),
    QString::fromUtf16(kEnglish[133]),
    QString::fromUtf16(kEnglish[134]),
    QString::fromUtf16(kEnglish[135]),
    QString::fromUtf16(kEnglish[136]),
    QString::fromUtf16(kEnglish[137]),
    QString::fromUtf16(kEnglish[138]),
    QString::fromUtf16(kEnglish[139]),
    QString::fromUtf16(kEnglish[140]),
    QString::fromUtf16(kEnglish[141]),
    QString::fromUtf16(kEnglish[142]),
    QString::fromUtf16(kEnglish[143]),
    QString::fromUtf16(kEnglish[144]),
    QString::fromUtf16(kEnglish[145]),
    QString::fromUtf16(kEnglish[146]),
    QString::fromUtf16(kEnglish[147]),
    QString::fromUtf16(kEnglish[148]),
    QString::fromUtf16(kEnglish[149]),
    QString::fromUtf16(kEnglish[150]),
    QString::fromUtf16(kEnglish[151]),
    QString::fromUtf16(kEnglish[152]),
    QString::fromUtf16(kEnglish[153]),
    QString::fromUtf16(kEnglish[154]),
    QString::fromUtf16(kEnglish[155]),
    QString::fromUtf16(kEnglish[156]),
    QString::fromUtf16(kEnglish[157]),
    QString::fromUtf16(kEnglish[158]),
    QString::fromUtf16(kEnglish[159]),
    QString::fromUtf16(kEnglish[160]),
    QString::fromUtf16(kEnglish[161]),
    QString::fromUtf16(kEnglish[162]),
    QString::fromUtf16(kEnglish[163]),
    QString::fromUtf16(kEnglish[164]),
    QString::fromUtf16(kEnglish[165]),
    QString::fromUtf16(kEnglish[166]),
    QString::fromUtf16(kEnglish[167]),
    QString::fromUtf16(kEnglish[168]),
    QString::fromUtf16(kEnglish[169]),
    QString::fromUtf16(kEnglish[170]),
    QString::fromUtf16(kEnglish[171]),
    QString::fromUtf16(kEnglish[172]),
    QString::fromUtf16(kEnglish[173]),
    QString::fromUtf16(kEnglish[174]),
    QString::fromUtf16(kEnglish[175]),
    QString::fromUtf16(kEnglish[176]),
    QString::fromUtf16(kEnglish[177]),
    QString::fromUtf16(kEnglish[178]),
    QString::fromUtf16(kEnglish[179]),
    QString::fromUtf16(kEnglish[180]),
    QString::fromUtf16(kEnglish[181]),
    QString::fromUtf16(kEnglish[182]),
    QString::fromUtf16(kEnglish[183]),
    QString::fromUtf16(kEnglish[184]),
    QString::fromUtf16(kEnglish[185]),
    QString::fromUtf16(kEnglish[186]),
    QString::fromUtf16(kEnglish[187]),
    QString::fromUtf16(kEnglish[188]),
    QString::fromUtf16(kEnglish[189]),
    QString::fromUtf16(kEnglish[190]),
    QString::fromUtf16(kEnglish[191]),
    QString::fromUtf16(kEnglish[192]),
    QString::fromUtf16(kEnglish[193]),
    QString::fromUtf16(kEnglish[194]),
    QString::fromUtf16(kEnglish[195]),
    QString::fromUtf16(kEnglish[196]),
    QString::fromUtf16(kEnglish[197]),
    QString::fromUtf16(kEnglish[198]),
    QString::fromUtf16(kEnglish[199]),
    QString::fromUtf16(kEnglish[200]),
    QString::fromUtf16(kEnglish[201]),
    QString::fromUtf16(kEnglish[202]),
    QString::fromUtf16(kEnglish[203]),
    QString::fromUtf16(kEnglish[204]),
    QString::fromUtf16(kEnglish[205]),
    QString::fromUtf16(kEnglish[206]),
    QString::fromUtf16(kEnglish[207]),
    QString::fromUtf16(kEnglish[208]),
    QString::fromUtf16(kEnglish[209]),
    QString::fromUtf16(kEnglish[210]),
    QString::fromUtf16(kEnglish[211]),
    QString::fromUtf16(kEnglish[212]),
    QString::fromUtf16(kEnglish[213]),
    QString::fromUtf16(kEnglish[214]),
    QString::fromUtf16(kEnglish[215]),
    QString::fromUtf16(kEnglish[216]),
    QString::fromUtf16(kEnglish[217]),
    QString::fromUtf16(kEnglish[218]),
    QString::fromUtf16(kEnglish[219]),
    QString::fromUtf16(kEnglish[220]),
    QString::fromUtf16(kEnglish[221]),
    QString::fromUtf16(kEnglish[222]),
    QString::fromUtf16(kEnglish[223]),
    QString::fromUtf16(kEnglish[224]),
    QString::fromUtf16(kEnglish[225]),
    QString::fromUtf16(kEnglish[226]),
    QString::fromUtf16(kEnglish[227]),
    QString::fromUtf16(kEnglish[228]),
    QString::fromUtf16(kEnglish[229]),
    QString::fromUtf16(kEnglish[230]),
    QString::fromUtf16(kEnglish[231]),
    QString::fromUtf16(kEnglish[232]),
    QString::fromUtf16(kEnglish[233]),
    QString::fromUtf16(kEnglish[234]),
    QString::fromUtf16(kEnglish[235]),
    QString::fromUtf16(kEnglish[236]),
    QString::fromUtf16(kEnglish[237]),
    QString::fromUtf16(kEnglish[238]),
    QString::fromUtf16(kEnglish[239]),
    QString::fromUtf16(kEnglish[240]),
    QString::fromUtf16(kEnglish[241]),
    QString::fromUtf16(kEnglish[242]),
    QString::fromUtf16(kEnglish[243]),
    QString::fromUtf16(kEnglish[244]),
    QString::fromUtf16(kEnglish[245]),
    QString::fromUtf16(kEnglish[246]),
    QString::fromUtf16(kEnglish[247]),
    QString::fromUtf16(kEnglish[248]),
    QString::fromUtf16(kEnglish[249]),
    QString::fromUtf16(kEnglish[250]),
    QString::fromUtf16(kEnglish[251]),
    QString::fromUtf16(kEnglish[252]),
    QString::fromUtf16(kEnglish[253]),
    QString::fromUtf16(kEnglish[254]),
    QString::fromUtf16(kEnglish[255]),
    QString::fromUtf16(kEnglish[256]),
    QString::fromUtf16(kEnglish[257]),
    QString::fromUtf16(kEnglish[258]),
    QString::fromUtf16(kEnglish[259]),
    QString::fromUtf16(kEnglish[260]),
    QString::fromUtf16(kEnglish[261]),
    QString::fromUtf16(kEnglish[262]),
    QString::fromUtf16(kEnglish[263]),
    QString::fromUtf16(kEnglish[264]),
    QString::fromUtf16(kEnglish[265]),
    QString::fromUtf16(kEnglish[266]),
    QString::fromUtf16(kEnglish[267]),
    QString::fromUtf16(kEnglish[268]),
    QString::fromUtf16(kEnglish[269]),
    QString::fromUtf16(kEnglish[270]),
    QString::fromUtf16(kEnglish[271]),
    QString::fromUtf16(kEnglish[272]),
    QString::fromUtf16(kEnglish[273]),
    QString::fromUtf16(kEnglish[274]),
    QString::fromUtf16(kEnglish[275]),
    QString::fromUtf16(kEnglish[276]),
    QString::fromUtf16(kEnglish[277]),
    QString::fromUtf16(kEnglish[278]),
    QString::fromUtf16(kEnglish[279]),
    QString::fromUtf16(kEnglish[280]),
    QString::fromUtf16(kEnglish[281]),
    QString::fromUtf16(kEnglish[282]),
    QString::fromUtf16(kEnglish[283]),
    QString::fromUtf16(kEnglish[284]),
    QString::fromUtf16(kEnglish[285]),
    QString::fromUtf16(kEnglish[286]),
    QString::fromUtf16(kEnglish[287]),
    QString::fromUtf16(kEnglish[288]),
    QString::fromUtf16(kEnglish[289]),
    QString::fromUtf16(kEnglish[290]),
    QString::fromUtf16(kEnglish[291]),
    QString::fromUtf16(kEnglish[292]),
    QString::fromUtf16(kEnglish[293]),
    QString::fromUtf16(kEnglish[294]),
    QString::fromUtf16(kEnglish[295]),
    QString::fromUtf16(kEnglish[296]),
    QString::fromUtf16(kEnglish[297]),
    QString::fromUtf16(kEnglish[298]),
    QString::fromUtf16(kEnglish[299]),
    QString::fromUtf16(kEnglish[300]),
    QString::fromUtf16(kEnglish[301]),
    QString::fromUtf16(kEnglish[302]),
    QString::fromUtf16(kEnglish[303]),
    QString::fromUtf16(kEnglish[304]),
    QString::fromUtf16(kEnglish[305]),
    QString::fromUtf16(kEnglish[306]),
    QString::fromUtf16(kEnglish[307]),
    QString::fromUtf16(kEnglish[308]),
    QString::fromUtf16(kEnglish[309]),
    QString::fromUtf16(kEnglish[310]),
    QString::fromUtf16(kEnglish[311]),
    QString::fromUtf16(kEnglish[312]),
    QString::fromUtf16(kEnglish[313]),
};
