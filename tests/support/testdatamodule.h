#pragma once

#include "model/datamodule.h"
#include "testdatabase.h"

#include <memory>

// A data module over a fresh database, as the running program has one.
struct TestDataModule
{
    TestDatabase holder;
    std::unique_ptr<TFrm_Data> data;

    TestDataModule()
    {
        if (holder.db())
            data =
                std::make_unique<TFrm_Data>(holder.take(), IniFile(holder.dir() + "/Config.ini"));
    }
};

// Declares `f` (a TestDataModule or a type built on it), or skips/fails the test.
#define K7_DATA_MODULE(Type, f)                                                                    \
    Type f;                                                                                        \
    if (!f.data) {                                                                                 \
        if (f.holder.skip())                                                                       \
            QSKIP(qPrintable(f.holder.reason()));                                                  \
        QFAIL(qPrintable(f.holder.reason()));                                                      \
    }
