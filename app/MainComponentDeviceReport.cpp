// The attached-device report to the maker's web service.
#include "app/MainComponent.h"

void MainComponent::postAttachedDevicesToOrvServer()
{
    // The report thread arrives with the attached-device report; until then nothing is posted.
}
