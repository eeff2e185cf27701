// deb.test.js - the Debian packages as a user gets them, one for each architecture
// the release makes: lintian finds no error, apt installs each with the libraries
// its binary links (another architecture's through Debian's multiarch), and the
// command answers its options. The package of this machine's own architecture also
// runs the intro under Xvfb from a home folder of its own, where F12 writes a
// screenshot into the folder the readme names; the arm64 intro runs under qemu-user
// in the arm64 pass (tests/arm64/). Then apt removes it.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {describe, it, before, after} = require('node:test');
const r = require('./lib/release');
const {PNG} = r.webRequire('pngjs');

const HOST = r.output('dpkg', ['--print-architecture']).trim();
// What each architecture's program is: its ELF machine (e_machine), and how the
// loader lists where it finds each library: ldd here, the arm64 loader under qemu.
const MACHINES = {
  amd64: {elf: 62, list: (file) => ['ldd', [file]]},
  arm64: {elf: 183, list: (file) => ['qemu-aarch64', ['-L', '/', '/lib/ld-linux-aarch64.so.1', '--list', file]]},
};
const INTRO = '/usr/lib/kob-invitation/intro';

// apt-get as root: directly when the tests run as root (CI), through sudo otherwise.
function apt(...args) {
  const command = ['apt-get', '-o', 'DPkg::Lock::Timeout=600', '-y', '-q', ...args];
  const root = process.getuid() === 0;
  const result = r.run(root ? command[0] : 'sudo', root ? command.slice(1) : ['-n', ...command],
                       {env: {...process.env, DEBIAN_FRONTEND: 'noninteractive'}});
  assert.equal(result.status, 0, `apt-get ${args.join(' ')}:\n${result.stdout}${result.stderr}`);
}

// The installed command's show, started from /: F12 once its first frame is up, then
// Escape once done(log) says F12 has had its effect. Its exit status and log.
async function f12ThenEscape(command, env, done, what) {
  const show = await r.startShow(command[0], command.slice(1), {cwd: '/', env},
                                 (intro) => ['--pid', String(intro.pid)], 60000);
  const {intro, window, exited} = show;
  try {
    assert.notEqual(window, '', show.log());
    // The tile is the last thing start-up makes before the first frame.
    await r.until(() => show.log().includes('Texture loaded successfully (64x64)'), 60000, 'the first frame');
    r.output('xdotool', ['key', '--window', window, 'F12']);
    await r.until(() => done(show.log()), 30000, what);
    r.output('xdotool', ['key', '--window', window, 'Escape']);
    return {status: await exited, log: show.log()};
  } finally {
    if (intro.exitCode === null) intro.kill('SIGKILL');
  }
}

for (const arch of r.ARCHITECTURES) {
  const DEB = path.join(r.DIST, `kob-invitation_${r.VERSION}_${arch}.deb`);
  const machine = MACHINES[arch];

  describe(`the ${arch} package file`, () => {
    it('lintian reports no error', () => {
      const result = r.run('lintian', ['--fail-on', 'error', DEB]);
      const errors = result.stdout.split('\n').filter((line) => line.startsWith('E: '));
      assert.deepEqual(errors, []);
      assert.equal(result.status, 0, result.stdout + result.stderr);
    });

    it('holds every entry as root, dated by the last commit', () => {
      const listing = r.output('sh', ['-c', 'dpkg-deb --fsys-tarfile "$1" | TZ=UTC tar -tv \
        --numeric-owner --full-time', 'sh', DEB]);
      const stamp = new Date(r.EPOCH * 1000).toISOString().replace('T', ' ').slice(0, 19);
      for (const line of listing.trim().split('\n')) {
        const [, owner, , day, time] = line.split(/\s+/);
        assert.equal(owner, '0/0', line);
        assert.equal(`${day} ${time}`, stamp, line);
      }
    });
  });

  describe(`the installed ${arch} package`, () => {
    let home;
    before(() => {
      apt('install', '--reinstall', DEB);
      home = r.tempDir('kob-home-');
    });
    after(() => {
      apt('purge', 'kob-invitation');
      assert.equal(fs.existsSync('/usr/bin/kob-invitation'), false, 'the command stayed');
      fs.rmSync(home, {recursive: true, force: true});
    });

    it(`holds an intro built for ${arch}`, () => {
      const header = Buffer.alloc(20);
      const fd = fs.openSync(INTRO, 'r');
      fs.readSync(fd, header, 0, 20, 0);
      fs.closeSync(fd);
      assert.equal(header.readUInt16LE(18), machine.elf, 'the ELF header\'s machine');
    });

    it('brings a package for every library the intro links', () => {
      const depends = r.output('dpkg-query', ['-W', '-f=${Depends}', `kob-invitation:${arch}`])
        .split(/[,|]/).map((item) => item.trim().split(/[ (]/)[0]);
      const needed = r.output('objdump', ['-p', INTRO])
        .split('\n').filter((line) => line.includes('NEEDED')).map((line) => line.trim().split(/\s+/)[1]);
      assert.ok(needed.length >= 5, needed.join(' '));
      // Where the loader finds each (the loader itself by its path: arm64's stack
      // protector takes its guard from it), and the package that holds that file
      // (under /usr or under the old /lib of a merged /usr), of the package's own
      // architecture.
      const found = new Map(r.output(...machine.list(INTRO)).split('\n').map((line) => {
        const m = line.trim().match(/^(\S+) => (\S+)/) || line.trim().match(/^((\/\S+\/)?(\S+)) \(0x/);
        return m && (m[3] ? [m[3], m[1]] : [m[1], m[2]]);
      }).filter(Boolean));
      for (const library of needed) {
        const file = found.get(library);
        assert.ok(file, `the loader finds no ${library}`);
        const holder = [file, file.replace(/^\/usr\//, '/'), '/usr' + file]
          .map((candidate) => r.run('dpkg', ['-S', candidate]))
          .find((result) => result.status === 0)?.stdout.split(': ')[0];
        assert.ok(holder, `no package holds ${file}`);
        // dpkg names a package installed for several architectures NAME:ARCH.
        const [owner, ownerArch = arch] = holder.split(':');
        assert.equal(ownerArch, arch, `${file} is ${holder}'s`);
        // On Debian 13 a library renamed for 64-bit time (libstb0t64) provides the old
        // name (libstb0) that a package built on Debian 12 depends on.
        const names = [owner, ...r.output('dpkg-query', ['-W', '-f=${Provides}', `${owner}:${arch}`])
          .split(',').map((item) => item.trim().split(/[ (]/)[0]).filter(Boolean)];
        assert.ok(names.some((name) => depends.includes(name)),
                  `${library} is in ${owner} (${names.join(' ')}), not in ${depends.join(' ')}`);
      }
    });

    it('has a desktop entry, a 128 x 128 icon and a readme that names its file', () => {
      const entry = fs.readFileSync('/usr/share/applications/kob-invitation.desktop', 'utf8');
      assert.match(entry, /^Exec=kob-invitation$/m);
      assert.match(entry, /^Icon=kob-invitation$/m);
      const icon = PNG.sync.read(fs.readFileSync('/usr/share/icons/hicolor/128x128/apps/kob-invitation.png'));
      assert.deepEqual([icon.width, icon.height], [128, 128]);
      const readme = fs.readFileSync('/usr/share/doc/kob-invitation/README', 'utf8');
      assert.ok(readme.includes(`sudo apt install ./kob-invitation_${r.VERSION}_${arch}.deb`), readme);
    });

    it('answers --version, --help and a wrong option', () => {
      const cases = [
        {args: ['--version'], status: 0, text: `kob-invitation ${r.VERSION}\n`},
        {args: ['--help'], status: 0, text: /~\/Pictures\/kob-invitation/},
        {args: ['--bogus'], status: 2, text: /unknown option '--bogus'/},
      ];
      for (const c of cases) {
        const result = r.run('kob-invitation', c.args, {env: {...process.env, HOME: home, ...c.env}});
        assert.equal(result.status, c.status, c.args.join(' ') + result.stdout + result.stderr);
        const text = result.stdout + result.stderr;
        if (typeof c.text === 'string') assert.equal(text, c.text);
        else assert.match(text, c.text);
      }
    });

    // Another architecture's intro does not run here by itself: the arm64 pass runs
    // it under qemu-user.
    if (arch !== HOST) return;
    // A read-only home (a live system, a kiosk): the pictures folder cannot be made. As
    // a user who cannot write the installed assets' folder either (root can: the show
    // then runs as nobody, with a copy of the display's cookie it can read).
    it('runs the show anyway where its folder cannot be made; F12 warns', async () => {
      const asUser = process.getuid() === 0 ? ['setpriv', '--reuid=65534', '--regid=65534', '--clear-groups', '--'] : [];
      const env = {...process.env, HOME: '/proc/kob-home', MESA_SHADER_CACHE_DISABLE: 'true'};
      delete env.ALSOFT_DRIVERS;
      delete env.XDG_CONFIG_HOME;
      if (asUser.length) {
        delete env.XDG_RUNTIME_DIR; // root's
        const cookie = path.join(home, 'display-cookie');
        fs.chmodSync(home, 0o755); // for nobody to reach the cookie
        r.run('xauth', ['extract', cookie, process.env.DISPLAY]);
        if (fs.existsSync(cookie)) {
          fs.chmodSync(cookie, 0o644);
          env.XAUTHORITY = cookie;
        }
      }
      const {status, log} = await f12ThenEscape([...asUser, 'kob-invitation'], env,
                                                (text) => text.includes('Failed to save screenshot'), 'the warning');
      assert.equal(status, 0, log);
      assert.ok(log.includes('kob-invitation: cannot write to the folder /proc/kob-home/Pictures/kob-invitation'), log);
      assert.ok(log.includes('kob-invitation: the show runs anyway, from /usr/share/kob-invitation, ' +
                             'where F12 and Ctrl+F12 cannot save'), log);
      assert.match(log, /WARNING: SYSTEM: Failed to save screenshot: Permission denied \(in \/usr\/share\/kob-invitation\)/);
      assert.ok(log.includes('Window closed successfully'), log);
      assert.deepEqual(fs.readdirSync('/usr/share/kob-invitation').sort(), ['gfx', 'sfx']);
    });

    it('runs the show from any folder; F12 saves where the readme says; Escape ends it', async () => {
      const readme = fs.readFileSync('/usr/share/doc/kob-invitation/README', 'utf8');
      assert.match(readme, /in the folder kob-invitation inside your pictures folder\s+\(~\/Pictures\/kob-invitation/);
      const folder = path.join(home, 'Pictures/kob-invitation');

      const env = {...process.env, HOME: home};
      delete env.ALSOFT_DRIVERS;     // the command finds the sound device itself
      delete env.XDG_CONFIG_HOME;
      const shot = path.join(folder, 'screenshot000.png');
      const {status, log} = await f12ThenEscape(['kob-invitation'], env, () => fs.existsSync(shot), shot);
      assert.equal(status, 0, log);

      assert.ok(log.includes(`F12 saves screenshots, Ctrl+F12 GIF recordings, in ${folder}\n`), log);
      assert.ok(log.includes('Window closed successfully'), log);
      const image = PNG.sync.read(fs.readFileSync(shot));
      assert.deepEqual([image.width, image.height], [720, 480]);
      const colours = new Set();
      for (let i = 0; i < image.data.length; i += 4 * 97) colours.add(image.data.readUInt32BE(i));
      assert.ok(colours.size > 10, `${colours.size} colours: not the show`);
      for (const kind of ['gfx', 'sfx'])
        assert.equal(fs.readlinkSync(path.join(folder, kind)), `/usr/share/kob-invitation/${kind}`);
    });
  });
}
