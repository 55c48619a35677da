#pragma once

// The sentences the editor shows when an operation ends, each defined once
// here: the operations give them in their results (Message()), the windows
// only show them. They are the program's fixed texts; most end in a blank
// and "！！！", a few on purpose without the blank.

namespace qv {

// Opening a library.
inline constexpr char kOpenFailed[] = "文件打开失败 ！！！";
inline constexpr char kLibraryDamaged[] = "文件已损坏，只能查看 ！！！";
inline constexpr char kLibraryReadOnly[] = "文件只读，不能修改 ！！！";

// Importing pictures, one or a folder.
inline constexpr char kImportSucceeded[] = "图片导入成功 ！！！";
inline constexpr char kImportFailed[] = "图片导入失败 ！！！";
inline constexpr char kImportCancelled[] = "批量导入已停止，资源文件未改变 ！！！";

// Exporting entries. One plain bitmap sprite written as BMP by "导出" says
// so without the blank.
inline constexpr char kExportSucceeded[] = "图片导出成功 ！！！";
inline constexpr char kExportSucceededBmp[] = "图片导出成功！！！";
inline constexpr char kExportFailed[] = "图片导出失败 ！！！";
// After a stop: the images written so far stay, and their number is said.
inline constexpr char kExportCancelled[] = "导出已停止，已导出 %d 张图片 ！！！";

// Changing an entry's offset.
inline constexpr char kOffsetChanged[] = "图片坐标修改成功 ！！！";
inline constexpr char kOffsetFailed[] = "图片坐标修改失败 ！！！";

// Deleting or blanking a range of entries.
inline constexpr char kDeleteSucceeded[] = "图片删除成功 ！！！";
inline constexpr char kDeleteFailed[] = "图片删除失败 ！！！";

// Cropping blank margins ("优化", "优化所有"); several entries give their count.
inline constexpr char kCropSucceeded[] = "优化成功 ！！！";
inline constexpr char kCropSucceededCount[] = "优化成功(%d)！！！";
inline constexpr char kCropFailed[] = "优化失败 ！！！";
inline constexpr char kCropCancelled[] = "优化已停止，资源文件未改变 ！！！";

// Creating and converting libraries.
inline constexpr char kCreateSucceeded[] = "创建成功 ！！！";
inline constexpr char kCreateFailed[] = "创建失败 ！！！";
inline constexpr char kConvertSucceeded[] = "转换成功 ！！！";
inline constexpr char kConvertFailed[] = "转换失败 ！！！";
inline constexpr char kConvertCancelled[] = "转换已停止，没有生成新文件 ！！！";

// Re-keying a Pak library.
inline constexpr char kNoPakOpen[] = "请先打开一个Pak补丁！！！";
inline constexpr char kNotAPak[] = "必须是Pak补丁才可以改密码！！！";
inline constexpr char kPasswordChanged[] = "修改完成！！！";
inline constexpr char kPasswordChangeFailed[] = "修改失败！！！";
inline constexpr char kPasswordChangeCancelled[] = "修改已停止，原文件未改变！！！";
// The Pak password list (Pak.txt) could not be written.
inline constexpr char kPasswordListNotSaved[] = "密码列表保存失败 ！！！";

// Repairing an index.
inline constexpr char kRepairSucceeded[] = "索引修复成功 ！！！";
inline constexpr char kRepairFailed[] = "索引修复失败 ！！！";
inline constexpr char kRepairNotNeeded[] = "文件完好，无需修复 ！！！";

}  // namespace qv
