#pragma once

#include "reporttemplate.h"

#include <QByteArray>
#include <QString>

// The template file format: our own small XML.
//
//   <report version="1">
//     <page width="210" height="297" landscape="0" left="10" top="10" right="10"
//           bottom="10" columns="1" columnWidth="0"/>
//     <band type="masterData" name="MasterData1" height="6" dataSet="S" newPageAfterRow="0">
//       <text name="Memo1" x="0" y="0" w="30" h="6" family="" size="9" bold="0" italic="0"
//             align="left|vcenter" frame="1" stretch="1">[S."Product"]</text>
//       <line x1="0" y1="6" x2="190" y2="6" width="0.2"/>
//       <rect name="Box" x="0" y="0" w="50" h="6" borders="10" fill="#ffeeeeee" .../>
//       <picture name="Logo" x="0" y="0" w="20" h="10" file="logo.png">(base64)</picture>
//       <barcode name="Code" x="0" y="0" w="60" h="12" symbology="qr">[B."BillCode"]</barcode>
//     </band>
//     <band type="groupHeader" condition="[S.&quot;Product&quot;]" .../>
//   </report>
// Attributes added after the first version (stretch, underline, borders, fill, format, file,
// symbology, condition) are written only when set, so older templates read and write as
// before.
namespace TemplateXml {

// Empty when the writer failed.
QByteArray write(const ReportTemplate &tpl);
// False, with the reason naming the object, when a text holds what XML cannot carry (control
// characters, lone surrogates) or the writer failed: nothing is then in *out.
bool write(const ReportTemplate &tpl, QByteArray *out, QString *error);
// False, with the reason, on text that is not such a template (`tpl` is then empty): also
// for a number no template holds (columns="1e10") and for a text that could not be saved
// again (a lone surrogate from a file in another encoding), each named with its line.
bool read(const QByteArray &xml, ReportTemplate *tpl, QString *error = nullptr);

// A missing or unreadable file gives an empty template and false.
bool load(const QString &path, ReportTemplate *tpl, QString *error = nullptr);
// Written whole or not at all; false, never a success, when the writer failed.
bool save(const QString &path, const ReportTemplate &tpl, QString *error = nullptr);

QString alignName(Qt::Alignment align);
Qt::Alignment alignFromName(const QString &name);

} // namespace TemplateXml
