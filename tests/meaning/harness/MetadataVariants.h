#pragma once
// Which tables the query model's metadata lacks while a statement or a
// session runs. A table missing from the metadata is common: metadata not
// loaded yet, a filter that hides the table, a view or temporary table the
// provider does not list. The database always has every table.
#include "MeaningDatabase.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace nvqb::meaning {

enum class TMetadataVariant {
    // Every table in the metadata.
    All,
    // No table.
    None,
    // Each table left out with probability 1/2, drawn per statement and
    // per session.
    Part,
    // Per statement and per session one of the three: every table a fifth
    // of the time, none a fifth, a part the rest.
    Mixed,
};

// "all", "none", "part", "mixed".
QString VariantName(TMetadataVariant variant);
std::optional<TMetadataVariant> VariantOf(const QString &name);

// The tables left out for statement (or session) Index of the series Seed,
// in the order of Tables(); the same for the same arguments.
QStringList LeftOutTables(TMetadataVariant variant, quint64 seed, quint64 index, bool session);

// The foreign keys that metadata without the tables LeftOut holds: those
// whose parent table it has, which keeps its relations to its children.
QList<TForeignKey> ForeignKeysIn(const QStringList &leftOut);

} // namespace nvqb::meaning
