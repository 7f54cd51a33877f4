// Main window: reloading the UI texts and handing them to itself, both page bars and every page.
#include "core/text/language.h"
#include "core/text/ui_texts.h"
#include "mainwindow/zeb_t1dlg.h"

void CZEB_T1Dlg::LoadUiTexts() {
  const LanguageTexts texts;
  for (int n = 0; n < kUiTextCount; ++n) g_uiTexts[n] = texts.Get(QStringLiteral("SIDS_%1").arg(n));
}

void CZEB_T1Dlg::ApplyLanguage() {
  LoadUiTexts();
  ApplyDialogLanguage(this, IDD);
  if (m_buttonsCreated)
    for (int i = 0; i < PAGE_COUNT; ++i) {
      m_pageButtons[i].SetCaption(g_uiTexts[kPageCaptionText[i]]);
      m_page2Buttons[i].SetCaption(g_uiTexts[kPageCaptionText[i]]);
    }
  m_host.ApplyLanguage();
  m_mainDlg->ApplyLanguage();  // the Main page is no dialog: the host does not reach it
}
