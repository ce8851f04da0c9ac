#pragma once

#include <QPushButton>

#include "form.h"

namespace kelmarin {

// The review screen, last in the flow: starts the run and lists its results.
class TReviewScreen : public Form {
    Q_OBJECT

public:
    TReviewScreen();

    QPushButton* BitBtn1;
    QPushButton* Run;
    QPushButton* EndProgram;

    void FormShow(QObject* sender);
    void RunClick(QObject* sender);
    void EndProgramClick(QObject* sender);
    void StartOverClick(QObject* sender);
};

}  // namespace kelmarin
