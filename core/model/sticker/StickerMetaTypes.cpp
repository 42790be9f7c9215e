/*
 * Makes the sticker records known to Qt's type system by name, so that queued connections can copy
 * them as arguments. A queued signal finds its argument types by name at run time, so a record
 * sent that way needs its entry here first.
 */
#include "model/sticker/StickerMetaTypes.h"

#include "model/sticker/StickerBanner.h"
#include "model/sticker/StickerCategory.h"
#include "model/sticker/StickerGroup.h"
#include "model/sticker/StickerPackageDownloadPair.h"
#include "model/sticker/StickerPackageInfoAndInstallationData.h"
#include "model/sticker/StickerPackageResponse.h"
#include "model/sticker/StickerResolution.h"
#include "model/sticker/StickerUrl.h"

void registerStickerMetaTypes()
{
    qRegisterMetaType<StickerResolution::Resolution>("StickerResolution::Resolution");
    // One type under two names: a signal may spell its argument as the template or as the alias,
    // and each spelling has to be found.
    qRegisterMetaType<StickerLinks>("QHash<StickerResolution::Resolution,QString>");
    qRegisterMetaType<StickerLinks>("StickerLinks");
    qRegisterMetaType<StickerPackage>("StickerPackage");
    // To Qt a list is a separate type from its element, so it has its own entry.
    qRegisterMetaType<QList<StickerPackage>>("QList<StickerPackage>");
    qRegisterMetaType<StickerPackageInfo>("StickerPackageInfo");
    qRegisterMetaType<StickerPackageInfoAndInstallationData>("StickerPackageInfoAndInstallationData");
    qRegisterMetaType<StickerPackageDownloadPair>("StickerPackageDownloadPair");
    qRegisterMetaType<StickerPackageRequest>("StickerPackageRequest");
    qRegisterMetaType<StickerPackageResponse>("StickerPackageResponse");
    qRegisterMetaType<StickerUrl>("StickerUrl");
    qRegisterMetaType<StickerBanner>("StickerBanner");
    qRegisterMetaType<QList<StickerBanner>>("QList<StickerBanner>");
    qRegisterMetaType<StickerCategory>("StickerCategory");
    qRegisterMetaType<QList<StickerCategory>>("QList<StickerCategory>");
    qRegisterMetaType<StickerItem>("StickerItem");
    qRegisterMetaType<StickerGroup>("StickerGroup");
    qRegisterMetaType<QList<StickerGroup>>("QList<StickerGroup>");
}
