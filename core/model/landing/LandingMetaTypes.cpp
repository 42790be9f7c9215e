/*
 * Makes the two page records known by name to Qt's meta-type system, which queued connections rely
 * on.
 */
#include "model/landing/LandingMetaTypes.h"

#include "model/landing/CategoryData.h"
#include "model/landing/LandingData.h"

void registerLandingMetaTypes()
{
    qRegisterMetaType<LandingData>("LandingData");
    qRegisterMetaType<CategoryData>("CategoryData");
}
