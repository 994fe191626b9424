#pragma once
// The message of what an operation raises, for tests that name the error a
// user would read.
#include "classlib/Exceptions.h"

#include <QString>
#include <functional>

namespace nvqb::test {

// The message of the library's exception the operation raises; "no error"
// when it raises none.
inline QString ErrorMessageOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const Exception &error) {
        return error.Message();
    }
    return QStringLiteral("no error");
}

} // namespace nvqb::test
