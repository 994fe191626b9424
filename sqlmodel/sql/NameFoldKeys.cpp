/*
 * Computes the keys that NameFoldKeys.h describes: an FNV-1a hash of a text's code units with
 * ASCII letters upper-cased, and for a name that hash mixed with its part count. Because the count
 * is multiplied by an odd constant before the XOR, a one-part name and a two-part name with the
 * same own part get different keys.
 */
#include "sqlmodel/sql/NameFoldKeys.h"
#include "sqlmodel/sql/QualifiedName.h"

namespace nvqb {

bool TextFoldKey(const QString &text, size_t &key)
{
    // FNV-1a over the upper-cased code units.
    size_t hash = size_t(14695981039346656037ull);
    for (const QChar c : text) {
        char16_t unit = c.unicode();
        // A single unit outside ASCII leaves Key unset and makes the text unkeyed.
        if (unit >= 0x80)
            return false;
        if (unit >= u'a' && unit <= u'z')
            unit = char16_t(unit - 32);
        hash = (hash ^ unit) * size_t(1099511628211ull);
    }
    key = hash;
    return true;
}

namespace {
bool PartsFoldKey(const QString &own, qsizetype count, size_t &key)
{
    size_t ownKey;
    if (!TextFoldKey(own, ownKey))
        return false;
    key = ownKey ^ (size_t(count) * size_t(0x9E3779B97F4A7C15ull));
    return true;
}
} // namespace

bool NameFoldKey(const TSQLQualifiedName *name, size_t &key)
{
    if (IsQualifiedNameEmpty(name) || !name->GetItems(0))
        return false;
    return PartsFoldKey(name->GetItems(0)->Text(), name->GetCount(), key);
}

bool OnePartNameFoldKey(const QString &text, size_t &key) { return PartsFoldKey(text, 1, key); }

} // namespace nvqb
