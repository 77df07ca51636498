/*
 * Ends a session: the objects that use the plug-in's texts go before the plug-in, and the
 * communities are wiped last.
 */
#include "devcomm/api/CPSWSession.h"

#include "devcomm/logging/pmc_log_secrets.h"

CPSWSession::~CPSWSession()
{
    if (option) option->destroy();
    delete status;
    delete finder;
    if (plugin) plugin->release();
    NPmcLogSecrets::wipe(findCommunity, sizeof findCommunity);
    NPmcLogSecrets::wipe(readCommunity, sizeof readCommunity);
    NPmcLogSecrets::wipe(writeCommunity, sizeof writeCommunity);
}
