/*
 * Names the metadata variants, draws for one statement or session the tables the model's metadata
 * leaves out, and keeps the foreign keys that such metadata still holds. LeftOutTables gives the
 * same list for the same variant, seed, index and session flag. Its output is the input of
 * ForeignKeysIn.
 */
#include "MetadataVariants.h"

#include <random>

namespace nvqb::meaning {

// All falls out of the switch to the last return, so every value gets a name.
QString VariantName(TMetadataVariant variant)
{
    switch (variant) {
    case TMetadataVariant::None:
        return QStringLiteral("none");
    case TMetadataVariant::Part:
        return QStringLiteral("part");
    case TMetadataVariant::Mixed:
        return QStringLiteral("mixed");
    case TMetadataVariant::All:
        break;
    }
    return QStringLiteral("all");
}

// The match is case-sensitive; an unknown name gives nullopt.
std::optional<TMetadataVariant> VariantOf(const QString &name)
{
    for (TMetadataVariant variant :
         {TMetadataVariant::All, TMetadataVariant::None, TMetadataVariant::Part, TMetadataVariant::Mixed})
        if (VariantName(variant) == name)
            return variant;
    return std::nullopt;
}

QStringList LeftOutTables(TMetadataVariant variant, quint64 seed, quint64 index, bool session)
{
    if (variant == TMetadataVariant::All)
        return {};
    // A series of its own, apart from the statements' and the sessions'.
    std::seed_seq sequence{quint32(seed), quint32(seed >> 32), quint32(index), quint32(index >> 32),
                           session ? 83u : 79u};
    std::mt19937 random(sequence);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    if (variant == TMetadataVariant::Mixed) {
        // Draw 1 keeps every table (the loop then adds none), 2 leaves all out, and 3 to 5 draw a
        // part.
        const int draw = pick(1, 5);
        variant = draw == 1 ? TMetadataVariant::All : draw == 2 ? TMetadataVariant::None : TMetadataVariant::Part;
    }
    QStringList tables;
    // Part draws one bit per table in the order of Tables(), so a table's fate depends on its
    // place.
    for (const TTableDef &table : Tables())
        if (variant == TMetadataVariant::None || (variant == TMetadataVariant::Part && pick(0, 1) == 1))
            tables.append(table.Name);
    return tables;
}

QList<TForeignKey> ForeignKeysIn(const QStringList &leftOut)
{
    QList<TForeignKey> keys;
    // A key whose child table is left out stays; only a missing parent drops it.
    for (const TForeignKey &key : ForeignKeys())
        if (!leftOut.contains(key.Parent))
            keys.append(key);
    return keys;
}

} // namespace nvqb::meaning
