#pragma once

#include <QString>
#include <string>

namespace qv {

// A sentence the operations hand to the editor (ResultTexts.h, the history's
// refusals) in the language shown; counted ones ("优化成功(12)！！！") keep
// their number. Any other text, such as technical detail, stays as it is.
QString ResultText(const std::string& text);

}  // namespace qv
