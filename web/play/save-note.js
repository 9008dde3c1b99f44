// The menu's word on saving: a line under the menu's status while the game
// is not being kept (the browser refuses to store it, or another tab holds
// the game), and the button that brings the game to this tab.

import { $ } from '../base/base.js';
import { holdsGame } from '../base/one-tab.js';
import { savesFailing, onSaveTroubleChange } from '../base/save-trouble.js';
import { addMenuStatus } from './panels.js';

export const SAVE_NOTE_TEXT = {
  otherTab: '🗂️ Esta aba não salva: o jogo está aberto em outra aba. Para salvar aqui: 🗂️ Jogar nesta aba.',
  failing: '⚠️ O jogo não está sendo salvo: o navegador não deixa guardar (armazenamento cheio ou bloqueado). Use 💾 Salvar jogo em arquivo.',
};

export function updateSaveNote() {
  const note = $('saveNote');
  if (!note) return;
  const text = !holdsGame ? SAVE_NOTE_TEXT.otherTab : savesFailing() ? SAVE_NOTE_TEXT.failing : '';
  note.textContent = text;
  note.classList.toggle('hidden', !text);
  const take = $('takeGameBtn');
  if (take) take.classList.toggle('hidden', holdsGame);
}

export function wireSaveNote() {
  onSaveTroubleChange(updateSaveNote);
  addMenuStatus(updateSaveNote);
  updateSaveNote();
}
