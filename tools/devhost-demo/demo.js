// The demo's one job: call the application's greet command and show what comes back.
const greeting = document.getElementById('greeting');

async function greet(name) {
  try {
    const text = await window.__SHELL__.core.invoke('greet', { name });
    greeting.textContent = text;
    greeting.className = '';
    console.log('greeting: ' + text);
  } catch (failure) {
    greeting.textContent = String(failure);
    greeting.className = 'error';
    console.error('greet failed: ' + failure);
  }
}

document.getElementById('again').addEventListener('submit', (event) => {
  event.preventDefault();
  greet(document.getElementById('name').value);
});

greet(document.getElementById('name').value);
