#pragma once
#include <QStringList>

// TBL_GRID_PARAMS with its sequence, unique index and id trigger, for tests
// on a database made from scratch.
inline QStringList gridParamsTableDdl()
{
    return {
        "create sequence GEN_TBL_GRID_PARAMS_ID",
        "create table TBL_GRID_PARAMS (ID integer not null, COMP_NAME varchar(50), GRID_NAME varchar(150),"
        " GRID_XML blob sub_type 1 segment size 80, constraint PK_TBL_GRID_PARAMS primary key (ID))",
        "create unique index TBL_GRID_PARAMS_IDX1 on TBL_GRID_PARAMS (COMP_NAME, GRID_NAME)",
        "create trigger TBL_GRID_PARAMS_BI for TBL_GRID_PARAMS active before insert position 0 as begin"
        " if (new.ID is null) then new.ID = next value for GEN_TBL_GRID_PARAMS_ID; end",
    };
}
