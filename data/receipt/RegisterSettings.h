#pragma once
#include <QString>

// The register's settings as the settings form holds them.
struct RegisterSettings
{
    bool useKKM = false; // cbUseKKM
    int typeKKM = 0;     // cbTypeKKM item index
    QString kkmPassword; // edtKKMPassword
    QString portKKM;     // cbPortKKM
    QString baudRate;    // cbBaudRate
    int timeoutKKM = 0;  // edtTimeout
    // The receipt's header.
    QString nameOrg, pointAddress, inn;
};
