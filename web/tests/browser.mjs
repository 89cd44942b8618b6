// Debian's headless Chromium for the web tests, driven by playwright-core, with a fresh profile
// each time and the flags that make WebGL and the audio worklet run on a machine with no GPU,
// no display and no sound card.
import fs from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

export const chromiumPath = process.env.CORVALIS_CHROMIUM ?? '/usr/bin/chromium';

const flags = [
    '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required',
];

// Starts Chromium with a profile of its own; resolves to {context, profile, close()}, close()
// also removing the profile folder.
export async function launchBrowser() {
    const profile = await fs.mkdtemp(path.join(os.tmpdir(), 'corvalis-chromium-'));
    const context = await chromium.launchPersistentContext(profile, {
        executablePath: chromiumPath,
        headless: true,
        args: flags,
    });
    return {
        context,
        profile,
        close: async () => {
            await context.close().catch(() => {});
            await fs.rm(profile, { recursive: true, force: true });
        },
    };
}
