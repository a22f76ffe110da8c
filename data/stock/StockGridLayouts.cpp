/*
 * Tests the three conditions in order, so the connection is asked for only when the data module
 * exists.
 */
#include "StockGridLayouts.h"
#include "data/db/UData.h"
#include "data/grid/UEditTableProperties.h"

bool gridLayoutsAvailable()
{
    return mdData && mdData->DB.isConnected() && frmEditTableProperties;
}
