#include "last_screen.h"

#include <QStyle>

#include "controls.h"
#include "file_manager.h"
#include "fonts.h"
#include "forms.h"
#include "handler.h"
#include "next_screen.h"
#include "palette.h"

namespace kelmarin {

TReviewScreen::TReviewScreen() {
    setObjectName(QStringLiteral("ReviewScreen"));
    setWindowTitle(QStringLiteral("Review Screen"));
    resize(538, 478);
    SetType(this, SansSerif(11), Qt::black);

    BitBtn1 = PlaceButton(this, "BitBtn1", QStringLiteral("Start Over"), {96, 436, 100, 30});
    Run = PlaceButton(this, "Run", QStringLiteral("RUN"), {219, 436, 100, 30});
    EndProgram = PlaceButton(this, "EndProgram", QStringLiteral("EXIT"), {342, 436, 100, 30});
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    Run->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    EndProgram->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    EndProgram->setEnabled(false);
    SetDefaultButton(Run);
    SetCancelButton(EndProgram);

    Bind(BitBtn1, &QPushButton::clicked, this, &TReviewScreen::StartOverClick);
    Bind(Run, &QPushButton::clicked, this, &TReviewScreen::RunClick);
    Bind(EndProgram, &QPushButton::clicked, this, &TReviewScreen::EndProgramClick);
    Bind(this, &Form::OnShow, this, &TReviewScreen::FormShow);
}

void TReviewScreen::FormShow(QObject*) { AnalysisInput->SetMinimizedState(); }

void TReviewScreen::RunClick(QObject*) {
    SetNormalState();
    EndProgram->setEnabled(true);
}

void TReviewScreen::EndProgramClick(QObject*) {
    CloseForm();
    AnalysisInput->CloseForm();
    FileScreen->CloseForm();
}

void TReviewScreen::StartOverClick(QObject*) {
    CloseForm();
    AnalysisInput->CloseForm();
    FileScreen->SetNormalState();
}

}  // namespace kelmarin
