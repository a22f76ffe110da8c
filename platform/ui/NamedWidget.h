#pragma once
#include <QString>

#include <utility>

namespace ui {

// A new W made from args, with `name` as its objectName (controls are found by it).
template <class W, class... Args>
W *named(const char *name, Args &&...args)
{
    auto *object = new W(std::forward<Args>(args)...);
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

}
