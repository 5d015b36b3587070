// The words and file types that the preview's sample index is made of.

const words = (text: string) => text.trim().split(/\s+/);

export const SYSTEM_FOLDERS = ["Windows", "Program Files", "Users", "DEV", "ProgramData"];

export const FOLDER_WORDS = words(`
  Archive Assets Atostogos Backup Bin Build Cache Clients Common Config Data Design Desktop
  Documents Dokumentai Downloads Drafts Drivers Exports Finance Fonts Games Images Inbox Installers
  Invoices Legal Library Logs Mail Marketing Media Models Music Notes Nuotraukos Packages Photos
  Plugins Projects Projektai Recordings Releases Reports Research Resources Samples Scans Shared
  Source Sutartys Sąskaitos Templates Tools Videos`);

export const FILE_WORDS = words(`
  agenda ataskaita backup banner brėžinys budget catalog contract cover draft export guide index
  interview invoice letter logo manual meeting notes offer overview pasiūlymas photo plan portrait
  presentation protokolas readme receipt recording report resume scan schedule screenshot setup
  sketch summary sutartis sąskaita template timeline užsakymas`);

/** Extension, how often it occurs, and the mean of the natural logarithm of its size. */
export const FILE_TYPES = words(`
  jpg:120:14.2 png:80:12.4 gif:10:11 svg:15:8.8 psd:3:16.4 heic:10:14.4 mp4:6:18 mkv:1:19.6
  mov:2:18.2 mp3:25:15.3 flac:4:16.9 wav:4:16 zip:12:16 7z:2:17 rar:2:16.6 pdf:60:13.8 docx:45:11.6
  odt:5:11 rtf:4:10.5 xlsx:30:11.4 csv:18:11.5 pptx:10:15.2 txt:50:8 md:20:8 log:30:11.5 ini:10:6.5
  js:60:9.2 ts:30:8.5 cpp:20:9.4 h:20:8.2 py:20:8.6 html:20:9.5 css:12:9 json:40:8.5 xml:30:9
  exe:12:15.4 msi:2:17 dll:60:13.4 sys:6:11.8 iso:0.1:21.3 vhdx:0.05:22 ttf:8:12.2 db:4:15.5
  bak:3:16 tmp:10:10`).map((entry) => {
  const [ext, weight, logSize] = entry.split(":");
  return { ext: ext!, weight: Number(weight), logSize: Number(logSize) };
});

export const PICKED_FOLDERS = ["C:\\Users", "C:\\DEV", "C:\\Program Files", "C:\\ProgramData"];
