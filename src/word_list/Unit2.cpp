#include "word_list/Unit2.h"

TForm2::TForm2(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("Form2"));
}
