<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>ResultTexts</name>
    <message>
        <source>资源文件已被其他程序修改，不能撤销 ！！！</source>
        <translation>The library was changed by another program; this cannot be undone.</translation>
    </message>
    <message>
        <source>资源文件已被其他程序修改，不能重做 ！！！</source>
        <translation>The library was changed by another program; this cannot be redone.</translation>
    </message>
    <message>
        <source>此操作不能撤销 ！！！</source>
        <translation>This action cannot be undone.</translation>
    </message>
    <message>
        <source>此操作不能重做 ！！！</source>
        <translation>This action cannot be redone.</translation>
    </message>
    <message>
        <source>撤销失败 ！！！</source>
        <translation>Undo failed.</translation>
    </message>
    <message>
        <source>重做失败 ！！！</source>
        <translation>Redo failed.</translation>
    </message>
    <message>
        <source>文件打开失败 ！！！</source>
        <translation>The file could not be opened.</translation>
    </message>
    <message>
        <source>文件已损坏，只能查看 ！！！</source>
        <translation>The file is damaged; it can only be viewed.</translation>
    </message>
    <message>
        <source>文件只读，不能修改 ！！！</source>
        <translation>The file is read-only; it cannot be changed.</translation>
    </message>
    <message>
        <source>图片导入成功 ！！！</source>
        <translation>Import succeeded.</translation>
    </message>
    <message>
        <source>图片导入失败 ！！！</source>
        <translation>Import failed.</translation>
    </message>
    <message>
        <source>批量导入已停止，资源文件未改变 ！！！</source>
        <translation>Batch import stopped; the library is unchanged.</translation>
    </message>
    <message>
        <source>图片导出成功 ！！！</source>
        <translation>Export succeeded.</translation>
    </message>
    <message>
        <source>图片导出成功！！！</source>
        <translation>Export succeeded.</translation>
    </message>
    <message>
        <source>图片导出失败 ！！！</source>
        <translation>Export failed.</translation>
    </message>
    <message>
        <source>导出已停止，已导出 %d 张图片 ！！！</source>
        <translation>Export stopped; %d images were exported.</translation>
    </message>
    <message>
        <source>图片坐标修改成功 ！！！</source>
        <translation>Offset changed.</translation>
    </message>
    <message>
        <source>图片坐标修改失败 ！！！</source>
        <translation>The offset could not be changed.</translation>
    </message>
    <message>
        <source>图片删除成功 ！！！</source>
        <translation>Images deleted.</translation>
    </message>
    <message>
        <source>图片删除失败 ！！！</source>
        <translation>Delete failed.</translation>
    </message>
    <message>
        <source>优化成功 ！！！</source>
        <translation>Margins cropped.</translation>
    </message>
    <message>
        <source>优化成功(%d)！！！</source>
        <translation>Margins cropped (%d).</translation>
    </message>
    <message>
        <source>优化失败 ！！！</source>
        <translation>Cropping failed.</translation>
    </message>
    <message>
        <source>优化已停止，资源文件未改变 ！！！</source>
        <translation>Cropping stopped; the library is unchanged.</translation>
    </message>
    <message>
        <source>创建成功 ！！！</source>
        <translation>Library created.</translation>
    </message>
    <message>
        <source>创建失败 ！！！</source>
        <translation>The library could not be created.</translation>
    </message>
    <message>
        <source>转换成功 ！！！</source>
        <translation>Conversion succeeded.</translation>
    </message>
    <message>
        <source>转换失败 ！！！</source>
        <translation>Conversion failed.</translation>
    </message>
    <message>
        <source>转换已停止，没有生成新文件 ！！！</source>
        <translation>Conversion stopped; no new file was made.</translation>
    </message>
    <message>
        <source>请先打开一个Pak补丁！！！</source>
        <translation>Open a Pak library first.</translation>
    </message>
    <message>
        <source>必须是Pak补丁才可以改密码！！！</source>
        <translation>Only a Pak library has a password to change.</translation>
    </message>
    <message>
        <source>修改完成！！！</source>
        <translation>Password changed.</translation>
    </message>
    <message>
        <source>修改失败！！！</source>
        <translation>The password could not be changed.</translation>
    </message>
    <message>
        <source>修改已停止，原文件未改变！！！</source>
        <translation>Password change stopped; the original file is unchanged.</translation>
    </message>
    <message>
        <source>密码列表保存失败 ！！！</source>
        <translation>The password list could not be saved.</translation>
    </message>
    <message>
        <source>索引修复成功 ！！！</source>
        <translation>Index repaired.</translation>
    </message>
    <message>
        <source>索引修复失败 ！！！</source>
        <translation>The index could not be repaired.</translation>
    </message>
    <message>
        <source>文件完好，无需修复 ！！！</source>
        <translation>The file is intact; no repair is needed.</translation>
    </message>
</context>
<context>
    <name>qv::KindLine</name>
    <message>
        <source>%1位色</source>
        <translation>%1-bit colour</translation>
    </message>
    <message>
        <source>%1位真彩</source>
        <translation>%1-bit true colour</translation>
    </message>
    <message>
        <source>序号:%1 宽:%2 高:%3 偏移坐标:%4,%5</source>
        <translation>Entry:%1 W:%2 H:%3 Offset:%4,%5</translation>
    </message>
    <message>
        <source>压缩:%1</source>
        <translation>Compressed:%1</translation>
    </message>
</context>
<context>
    <name>qv::LibraryHealth</name>
    <message>
        <source>只读: </source>
        <translation>Read-only: </translation>
    </message>
    <message>
        <source>
可用“修复”从数据文件重建索引。</source>
        <translation>
&quot;Repair&quot; can rebuild the index from the data file.</translation>
    </message>
</context>
<context>
    <name>qv::MessageBox</name>
    <message>
        <source>提示信息</source>
        <translation>Message</translation>
    </message>
</context>
<context>
    <name>qv::TAnimationStrip</name>
    <message>
        <source>播放或暂停所选范围的动画 (空格)</source>
        <translation>Play or pause the animation of the chosen range (Space)</translation>
    </message>
    <message>
        <source>上一帧 (,)</source>
        <translation>Previous frame (,)</translation>
    </message>
    <message>
        <source>下一帧 (.)</source>
        <translation>Next frame (.)</translation>
    </message>
    <message>
        <source>播放的第一张图片</source>
        <translation>First image to play</translation>
    </message>
    <message>
        <source>播放的最后一张图片</source>
        <translation>Last image to play</translation>
    </message>
    <message>
        <source>循环</source>
        <translation>Loop</translation>
    </message>
    <message>
        <source>播放到最后一帧后从头再来</source>
        <translation>Start again after the last frame</translation>
    </message>
    <message>
        <source>每秒播放的帧数</source>
        <translation>Frames per second</translation>
    </message>
    <message>
        <source>从</source>
        <translation>From</translation>
    </message>
    <message>
        <source>到</source>
        <translation>to</translation>
    </message>
    <message>
        <source>帧/秒</source>
        <translation>fps</translation>
    </message>
    <message>
        <source>帧 %1/%2</source>
        <translation>Frame %1/%2</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Play</translation>
    </message>
</context>
<context>
    <name>qv::TEditActions</name>
    <message>
        <source>PNG文件 (*.PNG *.png)</source>
        <translation>PNG files (*.PNG *.png)</translation>
    </message>
    <message>
        <source>BMP文件 (*.bmp *.BMP)</source>
        <translation>BMP files (*.bmp *.BMP)</translation>
    </message>
    <message>
        <source>TGA文件 (*.TGA *.tga)</source>
        <translation>TGA files (*.TGA *.tga)</translation>
    </message>
    <message>
        <source>PNG 文件 (*.PNG *.png)</source>
        <translation>PNG files (*.PNG *.png)</translation>
    </message>
    <message>
        <source>BMP 文件 (*.BMP *.bmp)</source>
        <translation>BMP files (*.BMP *.bmp)</translation>
    </message>
    <message>
        <source>TGA 文件 (*.TGA *.tga)</source>
        <translation>TGA files (*.TGA *.tga)</translation>
    </message>
    <message>
        <source>保存为图片文件</source>
        <translation>Save as image file</translation>
    </message>
    <message>
        <source>创建Wil文件</source>
        <translation>Create Wil library</translation>
    </message>
    <message>
        <source>游戏图片资源文件 (*.Wil *.wil)</source>
        <translation>Wil libraries (*.Wil *.wil)</translation>
    </message>
    <message>
        <source>创建Wzl文件</source>
        <translation>Create Wzl library</translation>
    </message>
    <message>
        <source>游戏图片资源文件 (*.Wzl *.wzl)</source>
        <translation>Wzl libraries (*.Wzl *.wzl)</translation>
    </message>
    <message>
        <source>创建Pak文件</source>
        <translation>Create Pak library</translation>
    </message>
    <message>
        <source>[quorvane.dev] 资源文件 (*.Pak *.pak)</source>
        <translation>[quorvane.dev] Pak libraries (*.Pak *.pak)</translation>
    </message>
</context>
<context>
    <name>qv::TFileBrowser</name>
    <message>
        <source>Ctrl + F 查找文件</source>
        <translation>Ctrl + F finds a file</translation>
    </message>
</context>
<context>
    <name>qv::TFrmChangePassword</name>
    <message>
        <source>Pak文件密码修改</source>
        <translation>Change Pak password</translation>
    </message>
    <message>
        <source>新密码:</source>
        <translation>New password:</translation>
    </message>
    <message>
        <source>备份原文件</source>
        <translation>Back up the original file</translation>
    </message>
    <message>
        <source>开始修改</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>停止修改；原文件保持不变</source>
        <translation>Stop changing; the original file stays as it was</translation>
    </message>
</context>
<context>
    <name>qv::TFrmCreateData</name>
    <message>
        <source>新建</source>
        <translation>New library</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>设置密码</source>
        <translation>Set a password</translation>
    </message>
    <message>
        <source>密码:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>qv::TFrmPassword</name>
    <message>
        <source>Pak补丁密码管理</source>
        <translation>Pak passwords</translation>
    </message>
    <message>
        <source>增加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>可以直接把登录器配置器目录下的“登录器参数\账号\我的登录器\登录器补丁读取规则”里的“Pak.txt”
放到WIL编辑器目录里就可以读取</source>
        <translation>The &quot;Pak.txt&quot; of the launcher configurator (its folder of patch reading rules)
can be put into the editor&apos;s folder as it is, where it is read</translation>
    </message>
    <message>
        <source>每一个Pak文件需要设置正确的读取密码，否则登录器无法正常读取该Pak文件
修改密码后点击保存，自动获取密码状态</source>
        <translation>Every Pak file needs its correct password, or the launcher cannot read it.
After changing passwords click Save; their state is then read again</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Pak文件 (*.Pak *.pak)</source>
        <translation>Pak files (*.Pak *.pak)</translation>
    </message>
    <message>
        <source>文本文件 (*.txt *.TXT)</source>
        <translation>Text files (*.txt *.TXT)</translation>
    </message>
</context>
<context>
    <name>qv::TMainToolBar</name>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>新建</source>
        <translation>New</translation>
    </message>
    <message>
        <source>密码管理</source>
        <translation>Passwords</translation>
    </message>
    <message>
        <source>密码更改</source>
        <translation>Change password</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>批量导入</source>
        <translation>Batch import</translation>
    </message>
    <message>
        <source>批量导出</source>
        <translation>Batch export</translation>
    </message>
    <message>
        <source>坐标</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>数据转换</source>
        <translation>Convert</translation>
    </message>
    <message>
        <source>关闭文件</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>官方网站</source>
        <translation>Website</translation>
    </message>
    <message>
        <source>优化</source>
        <translation>Crop margins</translation>
    </message>
    <message>
        <source>优化所有</source>
        <translation>Crop all</translation>
    </message>
    <message>
        <source>修复</source>
        <translation>Repair</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>打开资源文件；箭头：最近打开的文件</source>
        <translation>Open a library; arrow: recent files and language</translation>
    </message>
    <message>
        <source>新建空的资源文件</source>
        <translation>Create an empty library</translation>
    </message>
    <message>
        <source>管理 Pak 文件的密码列表</source>
        <translation>Manage the password list of Pak libraries</translation>
    </message>
    <message>
        <source>更改打开的 Pak 文件的密码</source>
        <translation>Change the password of the open Pak library</translation>
    </message>
    <message>
        <source>导入一张图片：覆盖、插入或添加到尾部</source>
        <translation>Import one image: replace, insert or append</translation>
    </message>
    <message>
        <source>把当前图片导出为 PNG、BMP 或 TGA 文件</source>
        <translation>Export the current image as a PNG, BMP or TGA file</translation>
    </message>
    <message>
        <source>从文件夹批量导入图片</source>
        <translation>Import images from a folder</translation>
    </message>
    <message>
        <source>批量导出图片到文件夹；网格中选中的范围自动填入</source>
        <translation>Export images to a folder; a range chosen in the grid is filled in</translation>
    </message>
    <message>
        <source>修改当前图片的偏移坐标</source>
        <translation>Change the offset of the current image</translation>
    </message>
    <message>
        <source>删除或清空一段图片；网格中选中的范围自动填入 (网格中按 Del)</source>
        <translation>Delete or blank a range of images; a range chosen in the grid is filled in (Del in the grid)</translation>
    </message>
    <message>
        <source>把资源文件转换为 Pak 或 Wzl 文件</source>
        <translation>Convert a library to a Pak or Wzl library</translation>
    </message>
    <message>
        <source>关闭资源文件</source>
        <translation>Close the library</translation>
    </message>
    <message>
        <source>打开官方网站</source>
        <translation>Open the website</translation>
    </message>
    <message>
        <source>去掉当前图片(或网格中选中的几张图片)的空白边</source>
        <translation>Crop the blank margins of the current image (or of the images chosen in the grid)</translation>
    </message>
    <message>
        <source>去掉所有图片的空白边</source>
        <translation>Crop the blank margins of all images</translation>
    </message>
    <message>
        <source>退出程序</source>
        <translation>Exit the program</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
</context>
<context>
    <name>qv::TOpenFlow</name>
    <message>
        <source>游戏资源(*.Wil *.Wis *.Wzl *.Pak *.Data *.wil *.wis *.wzl *.pak *.data)</source>
        <translation>Game libraries (*.Wil *.Wis *.Wzl *.Pak *.Data *.wil *.wis *.wzl *.pak *.data)</translation>
    </message>
    <message>
        <source>输入密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>输入密码:</source>
        <translation>Enter the password:</translation>
    </message>
</context>
<context>
    <name>qv::TPreviewPane</name>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>停止运行，资源文件保持运行前的样子</source>
        <translation>Stop; the library stays as it was before</translation>
    </message>
    <message>
        <source>透明显示</source>
        <translation>Transparent</translation>
    </message>
    <message>
        <source>适合</source>
        <translation>Fit</translation>
    </message>
    <message>
        <source>缩放 (Ctrl+滚轮, Ctrl+= 放大, Ctrl+- 缩小, Ctrl+0 原始大小)</source>
        <translation>Zoom (Ctrl+wheel, Ctrl+= zoom in, Ctrl+- zoom out, Ctrl+0 actual size)</translation>
    </message>
    <message>
        <source>棋盘格</source>
        <translation>Checkerboard</translation>
    </message>
    <message>
        <source>黑色</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>白色</source>
        <translation>White</translation>
    </message>
    <message>
        <source>自选颜色…</source>
        <translation>Custom colour…</translation>
    </message>
    <message>
        <source>预览的背景</source>
        <translation>Background of the preview</translation>
    </message>
    <message>
        <source>锚点</source>
        <translation>Anchor</translation>
    </message>
    <message>
        <source>按偏移坐标从原点(十字线)画图片，与游戏中一样；
拖动图片或 Ctrl+方向键 修改偏移坐标 (Ctrl+Shift+方向键 每次 10)</source>
        <translation>Draw the image at its offset from the origin (cross-hair), as the game does;
drag the image or press Ctrl+arrow keys to change the offset (Ctrl+Shift+arrow keys: 10 at a time)</translation>
    </message>
    <message>
        <source>缩放</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>背景</source>
        <translation>Background</translation>
    </message>
    <message>
        <source>背景颜色</source>
        <translation>Background colour</translation>
    </message>
</context>
<context>
    <name>qv::TViewActions</name>
    <message>
        <source>缩略图大小</source>
        <translation>Thumbnail size</translation>
    </message>
    <message>
        <source>跳转到…</source>
        <translation>Go to…</translation>
    </message>
    <message>
        <source>跳转到</source>
        <translation>Go to</translation>
    </message>
    <message>
        <source>图片编号 (0 - %1):</source>
        <translation>Image number (0 - %1):</translation>
    </message>
</context>
<context>
    <name>qv::TfrmConvertDlg</name>
    <message>
        <source>数据转换</source>
        <translation>Convert library</translation>
    </message>
    <message>
        <source>转换类型</source>
        <translation>Conversion</translation>
    </message>
    <message>
        <source>旧文件:</source>
        <translation>Source file:</translation>
    </message>
    <message>
        <source>新文件:</source>
        <translation>New file:</translation>
    </message>
    <message>
        <source>是否压缩</source>
        <translation>Compression</translation>
    </message>
    <message>
        <source>不压缩</source>
        <translation>Uncompressed</translation>
    </message>
    <message>
        <source>压缩</source>
        <translation>Compressed</translation>
    </message>
    <message>
        <source>设置密码</source>
        <translation>Set a password</translation>
    </message>
    <message>
        <source>密码:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>转换</source>
        <translation>Convert</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>停止转换；不留下未完成的新文件</source>
        <translation>Stop converting; no unfinished new file is left</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>创建Data文件</source>
        <translation>Create data file</translation>
    </message>
    <message>
        <source>Wis资源文件 文件 (*.Wis *.wis)</source>
        <translation>Wis libraries (*.Wis *.wis)</translation>
    </message>
    <message>
        <source>Wzl资源文件 文件 (*.Wzl *.wzl)</source>
        <translation>Wzl libraries (*.Wzl *.wzl)</translation>
    </message>
    <message>
        <source>Wil资源文件 文件 (*.Wil *.wil)</source>
        <translation>Wil libraries (*.Wil *.wil)</translation>
    </message>
    <message>
        <source>[quorvane.dev] 资源文件 文件 (*.Pak *.pak)</source>
        <translation>[quorvane.dev] Pak libraries (*.Pak *.pak)</translation>
    </message>
    <message>
        <source>数据转换(%1/%2)</source>
        <translation>Convert library (%1/%2)</translation>
    </message>
</context>
<context>
    <name>qv::TfrmDelDlg</name>
    <message>
        <source>删除图片</source>
        <translation>Delete images</translation>
    </message>
    <message>
        <source>图片编号</source>
        <translation>Image numbers</translation>
    </message>
    <message>
        <source>起始编号:</source>
        <translation>Start number:</translation>
    </message>
    <message>
        <source>结束编号:</source>
        <translation>End number:</translation>
    </message>
    <message>
        <source>删除方式</source>
        <translation>How to delete</translation>
    </message>
    <message>
        <source>彻底删除</source>
        <translation>Remove completely</translation>
    </message>
    <message>
        <source>空图片代替</source>
        <translation>Replace with blank images</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>qv::TfrmInPutDlg</name>
    <message>
        <source>图片导入</source>
        <translation>Import image</translation>
    </message>
    <message>
        <source>坐标</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>导入方式</source>
        <translation>Placement</translation>
    </message>
    <message>
        <source>覆盖图片</source>
        <translation>Replace image</translation>
    </message>
    <message>
        <source>插入图片</source>
        <translation>Insert image</translation>
    </message>
    <message>
        <source>尾部添加</source>
        <translation>Append</translation>
    </message>
    <message>
        <source>是否压缩</source>
        <translation>Compression</translation>
    </message>
    <message>
        <source>不压缩</source>
        <translation>Uncompressed</translation>
    </message>
    <message>
        <source>压缩</source>
        <translation>Compressed</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>qv::TfrmInPutManyDlg</name>
    <message>
        <source>批量导入图片</source>
        <translation>Batch import images</translation>
    </message>
    <message>
        <source>导入内容</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>图片和坐标</source>
        <translation>Images and offsets</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>Images</translation>
    </message>
    <message>
        <source>坐标</source>
        <translation>Offsets</translation>
    </message>
    <message>
        <source>空图片</source>
        <translation>Blank images</translation>
    </message>
    <message>
        <source>图片索引号</source>
        <translation>Image numbers</translation>
    </message>
    <message>
        <source>导入方式</source>
        <translation>Placement</translation>
    </message>
    <message>
        <source>从尾部添加</source>
        <translation>Append at the end</translation>
    </message>
    <message>
        <source>按编号插入</source>
        <translation>Insert at number</translation>
    </message>
    <message>
        <source>按编号覆盖</source>
        <translation>Replace from number</translation>
    </message>
    <message>
        <source>坐标获得方式</source>
        <translation>Offsets from</translation>
    </message>
    <message>
        <source>同名坐标文件</source>
        <translation>Placement files of the same name</translation>
    </message>
    <message>
        <source>相同坐标</source>
        <translation>One offset for all</translation>
    </message>
    <message>
        <source>是否压缩</source>
        <translation>Compression</translation>
    </message>
    <message>
        <source>不压缩</source>
        <translation>Uncompressed</translation>
    </message>
    <message>
        <source>压缩</source>
        <translation>Compressed</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>停止导入；资源文件保持导入前的样子</source>
        <translation>Stop importing; the library stays as it was before the import</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>添加张数:</source>
        <translation>Count:</translation>
    </message>
    <message>
        <source>坐标所在文件夹:</source>
        <translation>Offsets folder:</translation>
    </message>
    <message>
        <source>图片所在文件夹:</source>
        <translation>Images folder:</translation>
    </message>
    <message>
        <source>起始编号:</source>
        <translation>Start number:</translation>
    </message>
    <message>
        <source>结束编号:</source>
        <translation>End number:</translation>
    </message>
    <message>
        <source>浏览文件夹</source>
        <translation>Browse for folder</translation>
    </message>
    <message>
        <source>批量导入图片(%1/%2)</source>
        <translation>Batch import images (%1/%2)</translation>
    </message>
</context>
<context>
    <name>qv::TfrmMain</name>
    <message>
        <source>[quorvane.dev 2026-12] 资源编辑器(Wil, Wis, Wzl, Pak) </source>
        <translation>[quorvane.dev 2026-12] Library editor (Wil, Wis, Wzl, Pak) </translation>
    </message>
    <message>
        <source> 64位</source>
        <translation> 64-bit</translation>
    </message>
    <message>
        <source>文件查找</source>
        <translation>Find file</translation>
    </message>
    <message>
        <source>输入文件名称:</source>
        <translation>File name:</translation>
    </message>
    <message>
        <source>无法打开网站，请在浏览器中访问 %1 ！！！</source>
        <translation>The website could not be opened; visit %1 in a browser.</translation>
    </message>
</context>
<context>
    <name>qv::TfrmOutPutDlg</name>
    <message>
        <source>批量导出图片</source>
        <translation>Batch export images</translation>
    </message>
    <message>
        <source>图片所在文件夹:</source>
        <translation>Images folder:</translation>
    </message>
    <message>
        <source>图片编号</source>
        <translation>Image numbers</translation>
    </message>
    <message>
        <source>起始编号:</source>
        <translation>Start number:</translation>
    </message>
    <message>
        <source>结束编号:</source>
        <translation>End number:</translation>
    </message>
    <message>
        <source>导出文件格式</source>
        <translation>Export format</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>自动模式会根据存储的文件格式导出相应的文件格式</source>
        <translation>Auto exports each image in the format it is stored in</translation>
    </message>
    <message>
        <source>大批量导出文件时，
尽量把其他程序全部关闭
开始导出时，
不要在操作电脑，等待导出完成</source>
        <translation>When exporting many files,
close other programs if you can.
Once the export has started,
leave the computer until it ends.</translation>
    </message>
    <message>
        <source>高速导出</source>
        <translation>Fast export</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>停止导出；已导出的文件保留</source>
        <translation>Stop exporting; the files already written stay</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>浏览文件夹</source>
        <translation>Browse for folder</translation>
    </message>
</context>
<context>
    <name>qv::TfrmXYDlg</name>
    <message>
        <source>偏移坐标</source>
        <translation>Image offset</translation>
    </message>
    <message>
        <source>坐标</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>qv::ThumbnailSize</name>
    <message>
        <source>小</source>
        <translation>Small</translation>
    </message>
    <message>
        <source>大</source>
        <translation>Large</translation>
    </message>
    <message>
        <source>中</source>
        <translation>Medium</translation>
    </message>
</context>
</TS>
