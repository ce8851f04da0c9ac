#pragma once

#include <QPushButton>

#include "form.h"

namespace kelmarin {

// The analysis settings screen, second in the flow.
class TAnalysisInput : public Form {
    Q_OBJECT

public:
    TAnalysisInput();

    QPushButton* Next;
    QPushButton* Back;

    void NextClick(QObject* sender);
    void BackClick(QObject* sender);
    void FormShow(QObject* sender);
};

}  // namespace kelmarin
