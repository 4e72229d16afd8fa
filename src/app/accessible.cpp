// What assistive technology says of each control of the main window (the palette and
// the dialog describe their own): a name in
// Japanese, a description where it helps, and for the controls that show the colour
// their current value, which the view reads again whenever the control changes. Labels,
// buttons and frames with a caption are named by it.
#include <string>

#include "app/frmColor.h"
#include "color/colortext.h"

namespace {

const char16_t* const kChannel[3] = {u"赤", u"緑", u"青"};

}  // namespace

void frmColor::describeControls() {
    txtLook.accessibleName = u"見本のテキスト";
    txtLook.accessibleDescription = u"選んだ色で塗られる見本の文字列です。テキストは編集できます";
    for (size_t k = 0; k < 3; ++k) {
        const std::u16string channel = kChannel[k];
        txtCol[k].accessibleName = channel;
        txtCol[k].accessibleDescription =
            channel + u"の値 (0～255)。上下の矢印キーで 1、Page Up と Page Down で 16 ずつ変わります";
        txtCol[k].accessibleValue = [this, k] { return txtCol[k].text(); };
        lblCol[k].accessibleName = channel + u"のグラフ";
        lblCol[k].accessibleDescription = channel + u"の値をマウスで設定するグラフです";
        lblCol[k].accessibleValue = [this, k] { return DecText(int64_t{Col[k]}); };
        picCol[k].accessibleName = channel + u"のグラフ";
        picCol[k].accessibleValue = lblCol[k].accessibleValue;
    }
    cmbSys.accessibleName = u"システムカラー";
    cmbSys.accessibleDescription = u"システムカラーを選ぶと、その色が編集されます";
    picLook.accessibleName = u"見本の色";
    picLook.accessibleDescription = u"クリックでシステムカラーを普通の色情報に変更";
    picLook.accessibleValue = [this] { return HtmlForm(Col[0], Col[1], Col[2]); };
    const char16_t* const copyNames[3] = {u"RGB形式", u"16進数形式", u"HTML形式"};
    for (size_t i = 0; i < 3; ++i) {
        lblCopy[i].accessibleName = copyNames[i];
        lblCopy[i].accessibleDescription = u"Space キーか Enter キーでクリップボードにコピーします";
        lblCopy[i].accessibleValue = [this, i] { return CopyText[i]; };
    }
    cmdPaste.accessibleName = u"クリップボードから入力";
    cmdEnd.accessibleName = u"終了";
}
