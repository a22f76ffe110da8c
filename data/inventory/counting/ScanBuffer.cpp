#include "data/inventory/counting/ScanBuffer.h"

namespace counting {

bool isSearchKeyChar(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'))
        return true;
    if (u >= u'А' && u <= u'я')
        return true;
    switch (u) {
    case u' ':
    case u'%':
    case u'*':
    case u',':
    case u'-':
    case u'.':
    case u'/':
    case u';':
    case u'\\':
        return true;
    default:
        return false;
    }
}

bool ScanBuffer::type(QChar c)
{
    if (!isSearchKeyChar(c))
        return false;
    text_ += c;
    return true;
}

}
