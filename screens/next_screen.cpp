#include "next_screen.h"

#include <QStyle>

#include "controls.h"
#include "file_manager.h"
#include "fonts.h"
#include "forms.h"
#include "handler.h"
#include "last_screen.h"
#include "palette.h"

namespace kelmarin {

TAnalysisInput::TAnalysisInput() {
    setObjectName(QStringLiteral("AnalysisInput"));
    setWindowTitle(QStringLiteral("Analysis Input"));
    resize(473, 402);
    SetType(this, SansSerif(11), Qt::black);

    Next = PlaceButton(this, "Next", QStringLiteral("OK"), {376, 360, 88, 30});
    Back = PlaceButton(this, "Back", QStringLiteral("Back"), {280, 360, 88, 30});
    Next->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    Back->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    SetDefaultButton(Next);
    SetCancelButton(Back);
    setTabOrder(Next, Back);

    Bind(Next, &QPushButton::clicked, this, &TAnalysisInput::NextClick);
    Bind(Back, &QPushButton::clicked, this, &TAnalysisInput::BackClick);
    Bind(this, &Form::OnShow, this, &TAnalysisInput::FormShow);
}

void TAnalysisInput::NextClick(QObject*) { ReviewScreen->Show(); }

void TAnalysisInput::BackClick(QObject*) { CloseForm(); }

void TAnalysisInput::FormShow(QObject*) { FileScreen->SetMinimizedState(); }

}  // namespace kelmarin
