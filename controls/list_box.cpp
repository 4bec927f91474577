#include "controls/list_box.h"

#include "bank/drawing.h"

namespace vemsa::controls {

TListBox::TListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (!program_) emit Click();
    });
}

bool TListBox::Selected(int i) const {
    if (i < 0 || i >= count()) throw ListaIndexHiba(i);
    return item(i)->isSelected();
}

void TListBox::SetSelected(int i, bool selected) {
    if (i < 0 || i >= count()) throw ListaIndexHiba(i);
    program_ = true;
    item(i)->setSelected(selected);
    program_ = false;
}

void TListBox::SetItems(const QStringList& items) {
    program_ = true;
    clear();
    addItems(items);
    program_ = false;
}

TCheckListBox::TCheckListBox(QWidget* parent) : QListWidget(parent) {
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemChanged, this, [this] {
        if (!program_) emit Click();
    });
}

void TCheckListBox::SetItems(const QStringList& items) {
    program_ = true;
    clear();
    for (const QString& text : items) {
        auto* it = new QListWidgetItem(text, this);
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
    program_ = false;
}

bool TCheckListBox::Checked(int i) const {
    return item(i)->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int i, bool checked) {
    program_ = true;
    item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    program_ = false;
}

}  // namespace vemsa::controls
