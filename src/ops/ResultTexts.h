#pragma once

// The sentences the editor shows when an operation ends, each defined once
// here: the operations give them in their results (Message()), the windows
// only show them. They are the program's fixed texts; most end in a blank
// and "！！！", a few on purpose without the blank.

#include "ops/TextMark.h"

namespace qv {

// Opening a library.
inline constexpr char kOpenFailed[] = QV_TRANSLATE_NOOP("ResultTexts", "文件打开失败 ！！！");
inline constexpr char kLibraryDamaged[] =
    QV_TRANSLATE_NOOP("ResultTexts", "文件已损坏，只能查看 ！！！");
inline constexpr char kLibraryReadOnly[] =
    QV_TRANSLATE_NOOP("ResultTexts", "文件只读，不能修改 ！！！");

// Importing pictures, one or a folder.
inline constexpr char kImportSucceeded[] = QV_TRANSLATE_NOOP("ResultTexts", "图片导入成功 ！！！");
inline constexpr char kImportFailed[] = QV_TRANSLATE_NOOP("ResultTexts", "图片导入失败 ！！！");
inline constexpr char kImportCancelled[] =
    QV_TRANSLATE_NOOP("ResultTexts", "批量导入已停止，资源文件未改变 ！！！");

// Exporting entries. One plain bitmap sprite written as BMP by "导出" says
// so without the blank.
inline constexpr char kExportSucceeded[] = QV_TRANSLATE_NOOP("ResultTexts", "图片导出成功 ！！！");
inline constexpr char kExportSucceededBmp[] =
    QV_TRANSLATE_NOOP("ResultTexts", "图片导出成功！！！");
inline constexpr char kExportFailed[] = QV_TRANSLATE_NOOP("ResultTexts", "图片导出失败 ！！！");
// After a stop: the images written so far stay, and their number is said.
inline constexpr char kExportCancelled[] =
    QV_TRANSLATE_NOOP("ResultTexts", "导出已停止，已导出 %d 张图片 ！！！");

// Changing an entry's offset.
inline constexpr char kOffsetChanged[] =
    QV_TRANSLATE_NOOP("ResultTexts", "图片坐标修改成功 ！！！");
inline constexpr char kOffsetFailed[] = QV_TRANSLATE_NOOP("ResultTexts", "图片坐标修改失败 ！！！");

// Deleting or blanking a range of entries.
inline constexpr char kDeleteSucceeded[] = QV_TRANSLATE_NOOP("ResultTexts", "图片删除成功 ！！！");
inline constexpr char kDeleteFailed[] = QV_TRANSLATE_NOOP("ResultTexts", "图片删除失败 ！！！");

// Cropping blank margins ("优化", "优化所有"); several entries give their count.
inline constexpr char kCropSucceeded[] = QV_TRANSLATE_NOOP("ResultTexts", "优化成功 ！！！");
inline constexpr char kCropSucceededCount[] =
    QV_TRANSLATE_NOOP("ResultTexts", "优化成功(%d)！！！");
inline constexpr char kCropFailed[] = QV_TRANSLATE_NOOP("ResultTexts", "优化失败 ！！！");
inline constexpr char kCropCancelled[] =
    QV_TRANSLATE_NOOP("ResultTexts", "优化已停止，资源文件未改变 ！！！");

// Creating and converting libraries.
inline constexpr char kCreateSucceeded[] = QV_TRANSLATE_NOOP("ResultTexts", "创建成功 ！！！");
inline constexpr char kCreateFailed[] = QV_TRANSLATE_NOOP("ResultTexts", "创建失败 ！！！");
inline constexpr char kConvertSucceeded[] = QV_TRANSLATE_NOOP("ResultTexts", "转换成功 ！！！");
inline constexpr char kConvertFailed[] = QV_TRANSLATE_NOOP("ResultTexts", "转换失败 ！！！");
inline constexpr char kConvertCancelled[] =
    QV_TRANSLATE_NOOP("ResultTexts", "转换已停止，没有生成新文件 ！！！");

// Re-keying a Pak library.
inline constexpr char kNoPakOpen[] = QV_TRANSLATE_NOOP("ResultTexts", "请先打开一个Pak补丁！！！");
inline constexpr char kNotAPak[] =
    QV_TRANSLATE_NOOP("ResultTexts", "必须是Pak补丁才可以改密码！！！");
inline constexpr char kPasswordChanged[] = QV_TRANSLATE_NOOP("ResultTexts", "修改完成！！！");
inline constexpr char kPasswordChangeFailed[] = QV_TRANSLATE_NOOP("ResultTexts", "修改失败！！！");
inline constexpr char kPasswordChangeCancelled[] =
    QV_TRANSLATE_NOOP("ResultTexts", "修改已停止，原文件未改变！！！");
// The Pak password list (Pak.txt) could not be written.
inline constexpr char kPasswordListNotSaved[] =
    QV_TRANSLATE_NOOP("ResultTexts", "密码列表保存失败 ！！！");

// Repairing an index.
inline constexpr char kRepairSucceeded[] = QV_TRANSLATE_NOOP("ResultTexts", "索引修复成功 ！！！");
inline constexpr char kRepairFailed[] = QV_TRANSLATE_NOOP("ResultTexts", "索引修复失败 ！！！");
inline constexpr char kRepairNotNeeded[] =
    QV_TRANSLATE_NOOP("ResultTexts", "文件完好，无需修复 ！！！");

// The sentences above that carry a number; the editor finds the number in
// a shown text and puts it into the translated sentence.
inline constexpr const char* kCountedTexts[] = {kExportCancelled, kCropSucceededCount};

}  // namespace qv
