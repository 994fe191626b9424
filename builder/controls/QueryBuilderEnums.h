/*
 * Mirrors the model's enumerations, each value set equal to the model's, inside a Q_GADGET struct
 * so that Q_ENUM registers their names with Qt's meta-object system. The control's property
 * getters and setters convert between the two kinds with plain casts, which keep their meaning
 * only because each value here equals the model's. An enumerator the model has and this struct
 * lacks still passes through a cast, but the property system then finds no name for it, so a
 * designer cannot show it and a form file cannot store it by name.
 */
#pragma once
// The control's enumerated options as Qt's property system carries them: by
// name, so that Qt Designer offers the names and a form file stores them.
// The values are the model's own.
#include "builder/model/QueryBuilderModel.h"
#include "sqlmodel/text/SQLBuilder.h"

#include <QObject>

namespace nvqb {

// A Q_GADGET struct rather than a QObject: its only members are the enumerations, and moc gives it
// a static meta-object without the weight of a QObject.
struct TnvQueryBuilderEnums {
    Q_GADGET
public:
    // Each enumerator is initialised from the model's, not listed by position, so a change in the
    // model's order changes both lists alike and the casts stay correct.
    enum TnvUnionNavBarPosition {
        unbTopRight = nvqb::unbTopRight,
        unbTopLeft = nvqb::unbTopLeft,
        unbBottomRight = nvqb::unbBottomRight,
        unbBottomLeft = nvqb::unbBottomLeft,
    };
    // Q_ENUM needs the enumeration declared in the same gadget, above this line; it is what lets
    // QMetaEnum turn a stored name back into the value.
    Q_ENUM(TnvUnionNavBarPosition)

    enum TnvObjectPrefixSkipping {
        opsSkipAll = nvqb::opsSkipAll,
        opsSkipDatabase = nvqb::opsSkipDatabase,
        opsSkipNone = nvqb::opsSkipNone,
    };
    Q_ENUM(TnvObjectPrefixSkipping)

    enum TnvBorderStyle {
        qbbs3D = nvqb::qbbs3D,
        qbbsFlat = nvqb::qbbsFlat,
        qbbsUltraFlat = nvqb::qbbsUltraFlat,
        qbbsNone = nvqb::qbbsNone,
    };
    Q_ENUM(TnvBorderStyle)

    enum TnvBkImagePos {
        bkipTopLeft = nvqb::bkipTopLeft,
        bkipTile = nvqb::bkipTile,
    };
    Q_ENUM(TnvBkImagePos)

    enum TnvBkImageDarkness {
        bgidWhite = nvqb::bgidWhite,
        bgidLight = nvqb::bgidLight,
        bgidDark = nvqb::bgidDark,
    };
    Q_ENUM(TnvBkImageDarkness)

    enum TnvTabStyle {
        tsTabs = nvqb::tsTabs,
        tsButtons = nvqb::tsButtons,
        tsFlatButtons = nvqb::tsFlatButtons,
    };
    Q_ENUM(TnvTabStyle)

    // Of the metadata tree options.
    enum TnvQBObjectsGroupingType {
        ogtNone = nvqb::ogtNone,
        ogtDatabase = nvqb::ogtDatabase,
        ogtType = nvqb::ogtType,
        ogtDatabaseSchema = nvqb::ogtDatabaseSchema,
        ogtDatabaseType = nvqb::ogtDatabaseType,
        ogtTypeDatabase = nvqb::ogtTypeDatabase,
        ogtDatabaseSchemaType = nvqb::ogtDatabaseSchemaType,
        ogtDatabaseTypeSchema = nvqb::ogtDatabaseTypeSchema,
        ogtTypeDatabaseSchema = nvqb::ogtTypeDatabaseSchema,
    };
    Q_ENUM(TnvQBObjectsGroupingType)

    enum TnvQBObjectsSortingType {
        ostName = nvqb::ostName,
        ostTypeName = nvqb::ostTypeName,
        ostSchemaTypeName = nvqb::ostSchemaTypeName,
    };
    Q_ENUM(TnvQBObjectsSortingType)

    // Of the Add Object dialog's options.
    enum TViewStyle {
        vsIcon = nvqb::vsIcon,
        vsSmallIcon = nvqb::vsSmallIcon,
        vsList = nvqb::vsList,
        vsReport = nvqb::vsReport,
    };
    Q_ENUM(TViewStyle)

    enum TPosition {
        poDesigned = nvqb::poDesigned,
        poDefault = nvqb::poDefault,
        poDefaultPosOnly = nvqb::poDefaultPosOnly,
        poDefaultSizeOnly = nvqb::poDefaultSizeOnly,
        poScreenCenter = nvqb::poScreenCenter,
        poDesktopCenter = nvqb::poDesktopCenter,
        poMainFormCenter = nvqb::poMainFormCenter,
        poOwnerFormCenter = nvqb::poOwnerFormCenter,
    };
    Q_ENUM(TPosition)
};

} // namespace nvqb
